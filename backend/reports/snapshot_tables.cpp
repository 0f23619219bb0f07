// The snapshots of tables and of tablespaces: a header record and its entries.

#include "backend/reports/snapshot.h"
#include "backend/reports/snapshot_lines.h"

namespace {

using namespace snapshot;

// Prints the snapshots of tables and of tablespaces, which share one pattern: a header record,
// then as many entries as its count announces. The header goes through printRecord with a line
// table. A table then becomes one row under a heading, while a tablespace becomes a block of lines
// from a table of its own. When there is no header, both functions return kGoOn without reading
// on.
constexpr int32_t kTableTitle = 6694;
constexpr int32_t kTableHeading = 6702;
constexpr int32_t kTableHeadingRule = 6703;
constexpr int32_t kTableCodeBase = 6734;
constexpr int32_t kTablespaceTitle = 6900;

// {message, value, recording group, catmsg}
constexpr SnapshotLine kTableHeaderLines[] = {
    {6695, timeAt(12), kAlways, kEndsGroup},
    {6696, timeAt(20).ifSet()},
    {6697, kSnapshotTime},
    {6698, textAt(48, 20)},
    {6699, longTextAt(68)},
    {6700, textAt(28, 20)},
    {6701, u32At(8)},
};

// The offsets and their order are the same as in kTableHeaderLines; the messages and the grouping
// differ.
constexpr SnapshotLine kTablespaceHeaderLines[] = {
    {6901, timeAt(12)},     {6902, timeAt(20).ifSet()}, {6903, kSnapshotTime},
    {6904, textAt(48, 20)}, {6905, longTextAt(68)},     {6906, textAt(28, 20)},
    {6907, u32At(8)},
};

// The offsets count from the start of each entry, not from the header. The name fills bytes 8 to
// 27, and from 28 on the words follow one another without a gap, in step with the messages: 6922
// is 13 after 6909, so it reads 28 + 13 * 4 = 80. A new line has to keep to the record's layout,
// not just to the next message.
constexpr SnapshotLine kTablespaceLines[] = {
    {6908, textAt(8, 20), kAlways, kEndsGroup},
    {6909, u32At(28)},
    {6910, u32At(32)},
    {6911, u32At(36)},
    {6912, u32At(40)},
    {6913, u32At(44)},
    {6914, u32At(48)},
    {6915, u32At(52)},
    {6916, u32At(56)},
    {6917, u32At(60)},
    {6918, u32At(64)},
    {6919, u32At(68)},
    {6920, u32At(72)},
    {6921, u32At(76)},
    {6922, u32At(80), kAlways, kEndsGroup},
    {6923, u32At(84)},
    {6924, u32At(88)},
    {6925, u32At(92)},
    {6926, u32At(96)},
    {6927, u32At(100)},
    {6928, u32At(104), kAlways, kEndsGroup},
    {6929, u32At(108), kAlways, kEndsGroup},
};

}  // namespace

int clp_table_snapshot(const sqlm_collected& collected, RecordStream& records) {
    Report report;
    const auto* header =
        printRecord<sqlm_table_header>(report, kTableTitle, kTableHeaderLines, records, collected);
    if (header == nullptr) return kGoOn;
    // The heading is left out when no rows will follow it.
    if (header->entries != 0) {
        report.blank();
        report.message(kTableHeading);
        report.message(kTableHeadingRule);
    }
    // A name longer than 20 characters is cut, and the code's text ends at its first line, so that
    // each table stays on one row.
    printEach<TableEntry>(report, header->entries, records, [&](const TableEntry& table) {
        report.row("%-20.20s %-20.20s %-20.20s  %10u  %10u %10u\n", table.text80, table.text60,
                   codeText(kTableCodeBase, table.code).firstLine().c_str(),
                   table.counters[0].get(), table.counters[1].get(), table.counters[2].get());
    });
    report.blank();
    return report.result();
}

int clp_tablespace_snapshot(const sqlm_collected& collected, RecordStream& records) {
    Report report;
    const auto* header = printRecord<sqlm_tablespace_header>(
        report, kTablespaceTitle, kTablespaceHeaderLines, records, collected);
    if (header == nullptr) return kGoOn;
    if (header->entries != 0) report.blank();
    // Each entry is checked against the same `collected` as the header, and a report that fails
    // within one entry keeps the next from being read.
    printEach<TablespaceEntry>(report, header->entries, records, [&](const TablespaceEntry& space) {
        printLines(report, kTablespaceLines, bytesOf(space), collected);
    });
    report.blank();
    return report.result();
}
