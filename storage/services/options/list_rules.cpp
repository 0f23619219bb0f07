// The keywords that add to a list: include and exclude statements, the domain, mount points, and
// the names of groups and users.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "common/text.h"
#include "messages/options.h"
#include "services/files/attributes.h"
#include "services/message_output.h"
#include "services/options/own_rules.h"
#include "services/return_codes.h"
#include "services/trace.h"

using namespace rule;

namespace {

constexpr size_t kLongestPattern = 1023;

int readPattern(OptionValue& value, IncExclType type, IncExclScope scope) {
    if (int result = nextToken(value, kQuoted)) return result;
    if (fieldText(value.token).size() > kLongestPattern) return rc::kOptionBadValue;
    return AddIncludeExcludeEntry(value.token.data(), type, scope);
}

// Hands `add` each path of a list, up to an empty one.
int readPaths(const OptionValue& line, int (*add)(const char* path)) {
    CommaList list(line);
    if (!list.fits) return rc::kOptionBadValue;
    for (;;) {
        if (int result = nextToken(list.value, kQuoted)) return result;
        if (line.token[0] == '\0') return rc::kOk;
        if (int result = add(line.token.data())) return result;
    }
}

int append(const char* path, DomainEntry*& list) {
    return AddDomainEntry(path, list) == rc::kOk ? rc::kOk : rc::kOptionNoMemory;
}

int addToDomain(const char* path) {
    if (!equalsIgnoringCase(path, "ALL-LOCAL")) return append(path, options.domainList);
    gotAllLocal = true;
    return rc::kOk;
}

// A path that does not suit a mount-point keyword is reported, but does not fail the file.
int refuse(const char* path) {
    nlprintf(msg::kBadMountPoint, path);
    return rc::kOk;
}

bool isDirectoryOf(const Attrib& attrib, uint16_t objectClass) {
    return (attrib.type & file_type::kBaseMask) == file_type::kDirectory &&
           (attrib.type & file_type::kClassMask) == objectClass;
}

// The directory can be entered and, unless links are followed, is named by its real path.
bool isUsableDirectory(const char* path, bool follow) {
    char real[PATH_MAX];
    if (faccessat(AT_FDCWD, path, X_OK, AT_EACCESS) != 0 || !realpath(path, real)) return false;
    return follow || strcmp(real, path) == 0;
}

int addVirtualMountPoint(const char* path) {
    bool follow = options.followSymbolic == toggle::kOn;
    Attrib attrib;
    if (int result = fioGetAttrib(path, attrib, follow)) {
        return result == rc::kNoSuchFile ? refuse(path) : rc::kOk;
    }
    uint16_t objectClass = attrib.type & file_type::kClassMask;
    if (objectClass == file_type::kLocalRoot || objectClass == file_type::kRemoteRoot) {
        return rc::kOk;
    }
    if (!isDirectoryOf(attrib, file_type::kOrdinary) || !isUsableDirectory(path, follow)) {
        return refuse(path);
    }
    return append(path, options.virtualMountList);
}

int addAutoMount(const char* path) {
    Attrib attrib;
    if (int result = fioGetAttrib(path, attrib, true)) {
        return result == rc::kNoSuchFile ? refuse(path) : rc::kOk;
    }
    if (isDirectoryOf(attrib, file_type::kRemoteRoot)) return append(path, options.autoMountList);
    return (attrib.type & file_type::kClassMask) == file_type::kLocalRoot ? rc::kOk : refuse(path);
}

// Appends the rest of the line so that every name of the list stands between blanks.
int readNames(const OptionValue& value, char*& list, Message<> notMade, Message<> notGrown) {
    std::string_view names = restOfLine(value);
    if (names.empty()) return rc::kOk;

    size_t length = list ? strlen(list) : 0;
    size_t added = names.size() + sizeof "  ";
    auto* grown = static_cast<char*>(realloc(list, length + added));
    if (!grown) {
        trNlsPrintf(tr::kConfig, list ? notGrown : notMade);
        return rc::kOptionNoMemory;
    }
    list = grown;
    std::span<char> room(list + length, added);
    TextWriter(room).append(' ').append(names).append(' ');
    std::replace(room.begin(), room.end(), '\t', ' ');
    return rc::kOk;
}

}  // namespace

int readInclude(OptionValue& value) {
    if (int result = readPattern(value, IncExclType::include, IncExclScope::all)) return result;
    IncExclEntry& entry = *options.inclExclList;
    entry.line = value.lineNumber;
    if (int result = nextToken(value, kQuoted | kUpper)) return result;
    return poReplaceText(entry.className, fieldText(value.token));
}

int readExclude(OptionValue& value, IncExclScope scope) {
    return readPattern(value, IncExclType::exclude, scope);
}

int poAddInclude(const char* rest, std::span<char> token, uint32_t lineNumber) {
    OptionValue value{rest, token, lineNumber};
    return strlen(rest) < token.size() ? readInclude(value) : rc::kOptionBadValue;
}

int poAddExclude(const char* rest, std::span<char> token, IncExclScope scope) {
    OptionValue value{rest, token};
    return strlen(rest) < token.size() ? readExclude(value, scope) : rc::kOptionBadValue;
}

int readDomain(OptionValue& value) { return readPaths(value, addToDomain); }
int readVirtualMountPoints(OptionValue& value) { return readPaths(value, addVirtualMountPoint); }
int readAutoMounts(OptionValue& value) { return readPaths(value, addAutoMount); }

int readGroups(OptionValue& value) {
    return readNames(value, options.groupList, msg::kNoMemoryForGroups,
                     msg::kNoMemoryForMoreGroups);
}

int readUsers(OptionValue& value) {
    return readNames(value, options.userList, msg::kNoMemoryForUsers, msg::kNoMemoryForMoreUsers);
}
