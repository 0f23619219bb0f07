// Building and freeing the lists and heap texts of the option record.
#include "services/options/option_lists.h"

#include <cstdlib>
#include <utility>

#include "common/scope_guard.h"
#include "common/text.h"
#include "messages/options.h"
#include "services/files/file_systems.h"
#include "services/return_codes.h"
#include "services/trace.h"

namespace {

void freeNames(DomainEntry*& list) {
    while (list) free(std::exchange(list, list->next));
}

bool isTemporary(std::string_view fileSystem) {
    return fileSystem == "/tmp" || fileSystem == "/vrm";
}

int optionCodeOf(int compileResult) {
    trLogPrintf(tr::kConfig, "Pattern compilation failed, mxCompile rc= %d\n", compileResult);
    switch (compileResult) {
        case rc::kPatternTooComplex: return rc::kOptionPatternTooComplex;
        case rc::kPatternIncomplete: return rc::kOptionPatternIncomplete;
        case rc::kNoSeparatorAfterDots: return rc::kOptionNoSeparatorAfterDots;
        case rc::kNoSeparatorBeforeDots: return rc::kOptionNoSeparatorBeforeDots;
        default:
            trLogPrintf(tr::kConfig, "Unknown error from mxCompile, rc = %d\n", compileResult);
            return rc::kOptionPatternTooComplex;
    }
}

}  // namespace

bool ChkDupDomainEntry(std::string_view name, const DomainEntry* list) {
    while (list && list->name() != name) list = list->next;
    return list != nullptr;
}

int AddDomainEntry(std::string_view name, DomainEntry*& list) {
    if (ChkDupDomainEntry(name, list)) return rc::kOk;

    auto* entry = static_cast<DomainEntry*>(malloc(sizeof(DomainEntry) + name.size() + 1));
    if (!entry) {
        trNlsPrintf(tr::kConfig, msg::kNoMemoryForDomain);
        return rc::kOptionDomainNoMemory;
    }
    entry->next = nullptr;
    copyText({reinterpret_cast<char*>(entry + 1), name.size() + 1}, name);

    DomainEntry** end = &list;
    while (*end) end = &(*end)->next;
    *end = entry;
    return rc::kOk;
}

void FreeDomainList() { freeNames(options.domainList); }

int GetLocalFS() {
    if (refreshLocal) FreeDomainList();

    char** names = GetFSList(mount_kind::kLocalWritable);
    ScopeGuard freeList([&] { FreeFSList(names); });
    for (char** name = names; name && *name; ++name) {
        if (isTemporary(*name)) continue;
        if (int result = AddDomainEntry(*name, options.domainList)) return result;
    }
    return rc::kOk;
}

int AddIncludeExcludeEntry(const char* pattern, IncExclType type, IncExclScope scope) {
    uint8_t code[kMaxMatchCodeSize];
    uint32_t length = 0;
    if (int result = mxCompile(pattern, code, length, specChars)) return optionCodeOf(result);

    auto* entry = static_cast<IncExclEntry*>(malloc(sizeof(IncExclEntry) + length));
    if (!entry) {
        trNlsPrintf(tr::kConfig, msg::kNoMemoryForStatement);
        return rc::kOptionNoMemory;
    }
    *entry = {.next = options.inclExclList, .type = type, .scope = scope};
    memcpy(entry + 1, code, length);
    options.inclExclList = entry;
    return rc::kOk;
}

int poReplaceText(char*& field, std::string_view text) {
    auto* copy = static_cast<char*>(malloc(text.size() + 1));
    if (!copy) return rc::kOptionNoMemory;
    copyText({copy, text.size() + 1}, text);
    free(std::exchange(field, copy));
    return rc::kOk;
}

void poFreeLists() {
    while (IncExclEntry* entry = options.inclExclList) {
        options.inclExclList = entry->next;
        free(entry->className);
        free(entry);
    }
    freeNames(options.domainList);
    freeNames(options.virtualMountList);
    freeNames(options.autoMountList);
    for (char** text : {&options.groupList, &options.userList, &options.inclExclFile,
                        &options.archMcName, &options.dirMcName}) {
        free(std::exchange(*text, nullptr));
    }
}
