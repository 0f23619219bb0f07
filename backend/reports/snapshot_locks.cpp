// The snapshot of the locks in a database, by application.

#include "backend/reports/snapshot.h"
#include "backend/reports/snapshot_lines.h"

namespace {

using namespace snapshot;

// Prints the locks of a database as three nested levels read from a single stream: the database,
// its applications and the locks of each. The count in an outer record says how many inner ones
// follow it. The locks of an application must therefore be taken before the next application is,
// or the stream would get out of step. The outer levels print through line tables, the locks as
// rows under a heading.
constexpr int32_t kTitle = 5710;
constexpr int32_t kHeading = 5736;
constexpr int32_t kHeadingRule = 5737;
constexpr int32_t kModeBase = 5746;
constexpr int32_t kStatusBase = 5756;
constexpr int32_t kObjectTypeBase = 5759;

// {message, value, recording group, catmsg}
constexpr SnapshotLine kDatabaseLines[] = {
    {5711, textAt(44, 20)}, {5712, longTextAt(64)}, {5713, textAt(24, 20)}, {5714, u32At(8)},
    {5715, u32At(12)},      {5716, u32At(20)},      {5717, kSnapshotTime},
};

// Group 0 is a real recording group, unlike kAlways, which is -1. The entries of group 4 all
// depend on the word at 132: if it is 0 their lines appear without values, and if the group is not
// recorded each of them says so.
constexpr SnapshotLine kApplicationLines[] = {
    {5718, u32At(8)},
    {5719, textAt(36, 32)},
    {5720, textAt(68, 4)},
    {5721, textAt(72, 20)},
    {5722, textAt(92, 20)},
    {5723, codeAt(12, kApplicationStatusBase)},
    {5724, timeAt(28).ifSet(), 0},
    {5725, u32At(16)},
    {5726, u32At(20)},
    {5727, u32At(132).ifSet(132), 4},
    {5728, textAt(148, 32).ifSet(132), 4},
    {5729, textAt(180, 4).ifSet(132), 4},
    {5731, textAt(256, 20).ifSet(132), 4},
    {5732, textAt(236, 20).ifSet(132), 4},
    {5733, textAt(216, 20).ifSet(132), 4},
    {5734, codeAt(140, 5654).ifSet(132), 4},
    {5836, u32At(136).ifSet(132), 4, kEndsGroup},
};

void printLocks(Report& report, uint32_t count, RecordStream& records) {
    report.message(kHeading);
    report.message(kHeadingRule);
    // The formats pad a short name and cut a long one at 20 characters, which keeps the columns
    // under their heading. Type and mode use only the first line of their message, because a
    // newline there would break the row.
    printEach<LockEntry>(report, count, records, [&](const LockEntry& lock) {
        // The text of the status brings the newline.
        report.row("%-10u  %-15s %-20.20s %-20.20s %-20.20s %-4s %s", lock.number24.get(),
                   codeText(kObjectTypeBase, lock.objectType).firstLine().c_str(), lock.text100,
                   lock.text80, lock.text60, codeText(kModeBase, lock.mode).firstLine().c_str(),
                   codeText(kStatusBase, lock.status).c_str());
    });
    report.blank();
}

}  // namespace

int clp_lock_snapshot(const sqlm_collected& collected, RecordStream& records) {
    Report report;
    const auto* database =
        printRecord<LockedDatabase>(report, kTitle, kDatabaseLines, records, collected);
    // Without the database record there is no count to go by, so the command ends here with kGoOn.
    if (database == nullptr) return kGoOn;
    // Called by printEach between two reads of the same stream, which is where this application's
    // locks are taken.
    auto printApplication = [&](const LockingApplication& application) {
        report.blank();
        printLines(report, kApplicationLines, bytesOf(application), collected);
        if (application.locks != 0) printLocks(report, application.locks, records);
    };
    printEach<LockingApplication>(report, database->applications, records, printApplication);
    report.blank();
    return report.result();
}
