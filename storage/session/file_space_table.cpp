// Loads and searches the table of file spaces.
#include "session/file_space_table.h"

#include <algorithm>
#include <cstdlib>

#include "common/text.h"
#include "messages/session.h"
#include "services/local_format.h"
#include "services/return_codes.h"
#include "services/trace.h"

namespace {

constexpr int kGrowthStep = 25;

/// How many entries the array that is being loaded has room for.
int MaxTableEntries;

// When realloc fails it leaves the old array untouched, so the table keeps it and fsRemTable can
// still free it.
bool resize(FsTable& table, size_t entries) {
    void* array = realloc(table.entries, entries * sizeof(FsTentry));
    if (array) table.entries = static_cast<FsTentry*>(array);
    return array != nullptr;
}

bool grow(FsTable& table) {
    // Raised before the allocation, so after a failure it no longer matches the array. That does
    // no harm because readEntries then gives up, and the next load starts again from kGrowthStep.
    MaxTableEntries += kGrowthStep;
    if (!resize(table, MaxTableEntries)) {
        trNlsPrintf(tr::kFs, msg::kFsTableNotGrown);
        trPrintf(tr::kFs, "Tried to get %d entries.\n", MaxTableEntries);
        return false;
    }
    trNlsPrintf(tr::kFs, msg::kFsTableGrown, MaxTableEntries);
    return true;
}

void traceEntry(const FsTentry& entry) {
    // The last byte of the information head is shown as a drive letter: 1 gives A, 3 gives C, and
    // 0 a dash.
    uint8_t driveNumber = entry.informationHead[sizeof entry.informationHead - 1];
    DateText first = localText(entry.firstDate);
    trNlsPrintf(tr::kFs, msg::kFsTableEntry, entry.name, entry.number, first.date, first.time,
                driveNumber != 0 ? 'A' - 1 + driveNumber : '-');
}

// Appends responses until the list ends. On failure the table may be partly filled, and fsGetTable
// frees it. A query without a match is a success with no entries.
int readEntries(Session& session, FsTable& table) {
    MaxTableEntries = kGrowthStep;
    if (!resize(table, MaxTableEntries)) {
        trNlsLogPrintf(tr::kFs, msg::kFsTableNoMemory, MaxTableEntries * sizeof(FsTentry));
        return abandonFsList(session, rc::kNoMemory);
    }
    trNlsPrintf(tr::kFs, msg::kFsTableLoading);

    FsTentry entry;
    int code = 0;
    while ((code = cuGetFSQryResp(session, entry)) == 0) {
        // Grows only when an entry has arrived that has no room: 25 fit the first array, and the
        // 26th raises it to 50. If that fails, the server's list is still under way and has to be
        // abandoned.
        if (table.count == MaxTableEntries && !grow(table)) {
            return abandonFsList(session, rc::kNoMemory);
        }
        table.entries[table.count++] = entry;
        if (tracing(tr::kFs)) traceEntry(entry);
    }
    if (code == rc::kFinished || code == rc::kNoMatch) return 0;
    trNlsLogPrintf(tr::kFs, msg::kFsTableListFailed, code);
    return code;
}

void loadIfEmpty(Session& session, std::string_view node, FsTable& table, Message<> failure) {
    // A node without file spaces keeps a null array, so each lookup for it asks the server again.
    // A failed load is just logged, and the lookup then finds nothing.
    if (!table.entries && fsGetTable(session, node, table) != 0) trNlsLogPrintf(tr::kFs, failure);
}

const FsTentry* entryNumbered(const FsTable& table, uint32_t number) {
    for (const FsTentry& entry : entriesOf(table)) {
        if (entry.number == number) return &entry;
    }
    return nullptr;
}

// A connection lost on the way is the caller's to know of, whatever the answer would have meant.
int lostOr(const Session& session, int code, int answer) {
    return session.state == SessionState::sSignedOn ? answer : code;
}

// Asks by name and insists on exactly one answer. The entry's name is not read from the response
// but filled in from `name`, once the list has ended properly.
int askServer(Session& session, std::string_view node, std::string_view name, FsTentry& entry) {
    if (int code = cuFSQry(session, node, name)) {
        trNlsLogPrintf(tr::kFs, msg::kFsFindQueryFailed, code);
        return code;
    }
    if (int code = cuGetFSQryResp(session, entry, FsFields::allButName)) {
        trNlsLogPrintf(tr::kFs, msg::kFsFindNoResponse, code);
        return lostOr(session, code, rc::kUnknownFileSpace);
    }
    FsTentry another;
    int code = cuGetFSQryResp(session, another, FsFields::none);
    if (code != rc::kFinished) {
        trNlsLogPrintf(tr::kFs, msg::kFsFindAmbiguous);
        // Code 0 means that a second file space arrived, so the list is still running and must be
        // abandoned.
        if (code == 0) return abandonFsList(session, rc::kProtocolViolation);
        return lostOr(session, code, rc::kProtocolViolation);
    }
    copyText(entry.name, name);
    return 0;
}

}  // namespace

int FSCmp(const FsTentry& a, const FsTentry& b) { return strcmp(a.name, b.name); }

const FsTentry* fsEntryNamed(const FsTable& table, std::string_view name) {
    for (const FsTentry& entry : entriesOf(table)) {
        if (!entry.nameIsCut && entry.name == name) return &entry;
    }
    return nullptr;
}

int fsGetTable(Session& session, std::string_view node, FsTable& table) {
    if (int code = cuFSQry(session, node, "*")) {
        trNlsLogPrintf(tr::kFs, msg::kFsTableQueryFailed, code);
        return code;
    }
    // The file spaces known before stay usable when the new list cannot be had.
    FsTable loaded{};
    if (int code = readEntries(session, loaded)) {
        fsRemTable(loaded);
        return code;
    }

    std::span<FsTentry> entries = entriesOf(loaded);
    std::sort(entries.begin(), entries.end(),
              [](const FsTentry& a, const FsTentry& b) { return FSCmp(a, b) < 0; });
    if (loaded.count == 0) {
        fsRemTable(loaded);
    } else {
        // Gives back the unused room, at most 24 entries. A failure can be ignored, since the
        // larger array stays in place. Zero entries take the other branch because realloc to size
        // zero has no dependable result.
        resize(loaded, loaded.count);
    }
    // The old table goes only now, when nothing can fail any more. The assignment hands over the
    // array, so `loaded` must not be freed after it.
    fsRemTable(table);
    table = loaded;
    trNlsPrintf(tr::kFs, msg::kFsTableLoaded, table.count);
    return 0;
}

void fsRemTable(FsTable& table) {
    for (FsTentry& entry : entriesOf(table)) free(entry.attachedBlock);
    free(table.entries);
    table = {};
}

void fsRemEntry(FsTable& table, uint32_t number) {
    std::span<FsTentry> entries = entriesOf(table);
    auto gone = std::find_if(entries.begin(), entries.end(),
                             [&](const FsTentry& entry) { return entry.number == number; });
    if (gone == entries.end()) return;
    free(gone->attachedBlock);
    // Shifting the later entries down keeps the order by name. The attached block has to be freed
    // first, as the move overwrites the pointer to it.
    std::move(gone + 1, entries.end(), gone);
    if (--table.count == 0) fsRemTable(table);  // an empty table has no entries
}

uint32_t fsFindNumber(Session& session, std::string_view node, std::string_view name,
                      FsTable& table) {
    loadIfEmpty(session, node, table, msg::kFsNoTableForNumber);
    const FsTentry* entry = fsEntryNamed(table, name);
    return entry ? entry->number : NULL_FSID;
}

const char* fsFindName(Session& session, std::string_view node, uint32_t number, FsTable& table) {
    loadIfEmpty(session, node, table, msg::kFsNoTableForName);
    const FsTentry* entry = entryNumbered(table, number);
    return entry ? entry->name : "";
}

int fsFindTentry(Session& session, std::string_view node, uint32_t number, std::string_view name,
                 const FsTable& table, FsTentry& entry) {
    const FsTentry* found =
        number != NULL_FSID ? entryNumbered(table, number) : fsEntryNamed(table, name);
    if (found) {
        // The copy shares its attached block with the table, which still owns and frees it.
        entry = *found;
        return 0;
    }
    // The server can be asked by name only, so an unknown number without a name leads no further.
    if (name.empty()) {
        bool hasNoKey = table.entries && number == NULL_FSID;
        trNlsLogPrintf(tr::kFs, hasNoKey ? msg::kFsFindNoKey : msg::kFsFindNoName);
        return rc::kSystemError;
    }
    return askServer(session, node, name, entry);
}
