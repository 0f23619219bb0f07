// LIST HISTORY.

#include <cstdlib>
#include <utility>

#include "backend/reports/handlers.h"
#include "backend/reports/report.h"
#include "vek/admin_history.h"
#include "vek/memory.h"

namespace {

// The block serves both ways: the texts and the selection come in, while opening the scan fills in
// the count and the scan number that the later fetches use.
struct clpParm_sqluhops {
    char text1[9];
    char text2[27];
    char text3[58];
    be16 count;  ///< out
    be16 scan;   ///< out
    be16 selection;
};
// The three texts take 9 + 27 + 58 = 94 bytes, which is 0x5e, so the numbers must follow them
// without padding.
static_assert(offsetof(clpParm_sqluhops, count) == 0x5e);

namespace msg {

constexpr int32_t kTitle = 4800;
constexpr int32_t kSelectionTitle = 4801;
constexpr int32_t kEntryCount = 4802;
constexpr int32_t kHeading = 4803;
constexpr int32_t kHeadingRule = 4804;
constexpr int32_t kBeforeTablespaces = 4805;
constexpr int32_t kRule = 4806;
constexpr int32_t kComment = 4807;
constexpr int32_t kLocation = 4808;
constexpr int32_t kObjectTablespaceCount = 4809;
constexpr int32_t kTablespaceCount = 4810;

}  // namespace msg

// An entry with up to ten tablespaces needs a single fetch; a longer one is fetched again into a
// larger block.
constexpr uint16_t kFirstSlots = 10;

/// A second fetch has the room that the first asked for, so more should never be needed.
constexpr int kMaxFetches = 8;

/// Releases an entry's block, if there is one. False when that fails.
bool release(HistoryEntry*& entry) {
    // The caller's pointer is cleared before the block is freed, so a later release finds null and
    // does not free the block twice, even if this one failed.
    return entry == nullptr || sqlofmblk(nullptr, std::exchange(entry, nullptr)) == 0;
}

/// Fetches the next entry into a block that holds all its tablespaces, unless `ca` says otherwise.
/// False after a memory failure.
bool fetchEntry(uint16_t scan, HistoryEntry*& entry, sqlca& ca) {
    // With 25 tablespaces, for example, the first fetch offers 10 slots and learns that 25 are
    // needed, and the second offers 25 and ends the loop.
    uint16_t slots = kFirstSlots;
    for (int fetch = 0; fetch < kMaxFetches; ++fetch) {
        size_t size = sizeof(HistoryEntry) + slots * sizeof(HistoryTablespace);
        // The block of the previous fetch, or of the previous entry, is given back first, so at
        // most one is held at a time.
        if (!release(entry) || sqloAllocate(nullptr, size, 0, entry) != 0) return false;
        // Clearing makes slotsNeeded 0 when a failed fetch fills in nothing, so the test below
        // does not read leftover memory.
        memset(entry, 0, size);
        entry->slotsAllocated = slots;
        sqluhgne(scan, nullptr, entry, &ca);

        // Any other SQLCODE is a real failure, which a larger block would not cure. It stays in
        // `ca` for the caller, who must check it even though the result is true.
        bool mayGrow = ca.sqlcode == 0 || ca.sqlcode == sqlcode::kHistorySlotsTooFew;
        if (entry->slotsNeeded <= slots || !mayGrow) return true;
        slots = entry->slotsNeeded;
    }
    // Each fetch asked for more than it was given. The result is still true because memory did not
    // fail; the SQLCODE keeps the caller from printing a partial list.
    ca.sqlcode = sqlcode::kHistorySlotsTooFew;
    return true;
}

// The count is a text field, copied into a buffer one byte longer to make room for the terminator
// that atoi needs. A count of zero, or one that is not a number, prints nothing.
void printTablespaceCount(Report& report, const HistoryEntry& entry) {
    char count[sizeof entry.tablespaceCount + 1];
    copyText(count, fieldText(entry.tablespaceCount));
    if (atoi(count) <= 0) return;

    std::string_view operation = fieldText(entry.operation);
    if (operation == "L" || operation == "C" || operation == "U") {
        report.message(msg::kObjectTablespaceCount,
                       {fieldText(entry.text1), fieldText(entry.text2), count});
    } else {
        report.message(msg::kTablespaceCount, {count});
    }
}

// Prints one entry as a block of lines. It must be given only entries that were fetched with
// SQLCODE 0.
void printEntry(Report& report, const HistoryEntry& entry, int number) {
    report.row("  %-1.1s  %-1.1s  %-17.17s   %-1.1s    %-1.1s  %-12.12s %-12.12s %-14.14s  \n",
               entry.operation, entry.object, entry.timestamp, entry.type, entry.device,
               entry.firstLog, entry.lastLog, entry.backupId);
    report.message(msg::kRule);
    printTablespaceCount(report, entry);
    report.message(msg::kBeforeTablespaces);
    // The loop runs to slotsNeeded, not slotsAllocated. That stays within the block because
    // fetchEntry leaves SQLCODE 0 only when the needed slots fit.
    for (int i = 0; i < entry.slotsNeeded; ++i) {
        char name[sizeof(HistoryTablespace)];
        copyText(name, strippedText(entry.tablespaces[i].name));
        report.row("  %.5i %-68.19s  \n", i + 1, name);
    }
    report.message(msg::kRule);
    report.pattern(msg::kComment, {fieldText(entry.comment)});
    report.message(msg::kRule);
    report.pattern(msg::kLocation, {NumberText(number), strippedText(entry.location)}, kEndsGroup);
}

// The entry stays the caller's, so the early returns here need not release it. With a count of 0
// only the titles and the closing line are printed.
int printHistory(const clpParm_sqluhops& p, HistoryEntry*& entry) {
    sqlca& ca = commandSqlca();
    Report report;
    report.title(p.selection != 0 ? msg::kSelectionTitle : msg::kTitle);
    report.message(msg::kEntryCount, {NumberText(p.count)}, kEndsGroup);

    for (int number = 1; number <= p.count; ++number) {
        report.blank();
        report.message(msg::kHeading);
        report.message(msg::kHeadingRule);
        // A report that can no longer be sent ends the command before another entry is fetched.
        if (!report.ok()) return report.result();
        if (!fetchEntry(p.scan, entry, ca)) return stopBackEnd();
        if (ca.sqlcode != 0) {
            sqlca closing = makeSqlca();  // The second reply is to tell of the failed fetch.
            sqluhcls(p.scan, nullptr, &closing);
            return report.close(kInGroup) == kGoOn ? clp_send_cmdcb() : report.result();
        }
        printEntry(report, *entry, number);
    }

    // The report is closed before the second reply is sent, and that reply carries the outcome of
    // closing the scan.
    if (report.close(kEndsGroup) != kGoOn) return report.result();
    sqluhcls(p.scan, nullptr, &ca);
    return clp_send_cmdcb();
}

}  // namespace

// The command replies twice: once for opening the scan, which decides whether a report follows,
// and once after the report.
int clpbp_exe_sqluhops() {
    auto& p = parameters<clpParm_sqluhops>();
    if (!allTerminated(p.text1, p.text2, p.text3)) return refuseCommand();
    sqluhops(p.text1, p.text2, p.text3, &p.count, &p.scan, p.selection, nullptr, &commandSqlca());
    if (int result = clp_send_cmdcb(); !reportFollows(result)) return result;

    HistoryEntry* entry = nullptr;
    int result = printHistory(p, entry);
    // The last entry's block is still held after the report, whichever way that ended. A failure
    // to release it overrides the report's result.
    return release(entry) ? result : stopBackEnd();
}
