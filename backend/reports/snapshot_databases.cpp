// The snapshots of the database manager and of a database.

#include "backend/reports/snapshot.h"
#include "backend/reports/snapshot_lines.h"

namespace {

using namespace snapshot;

// Prints the snapshots of the database manager and of a database, each from one record of the
// stream and one constant table. A table entry pairs a message with the place of its value in the
// record, and may name a recording group and a line ending. Both functions hand their table to
// printRecord, which takes the record, prints the title and then walks the entries. The entries
// therefore stand in the order of the report, which is not that of the offsets.
constexpr int32_t kManagerTitle = 5610;
constexpr int32_t kDatabaseTitle = 5507;

// {message, value, recording group, catmsg}
constexpr SnapshotLine kManagerLines[] = {
    {5612, kNodeType},
    {5613, kInstance},
    {5630, choiceAt(100, 6950), kAlways, kEndsGroup},
    {5614, u32At(8)},
    {5615, u32At(12), 5},
    {5616, u32At(16)},
    {5617, u32At(20), kAlways, kEndsGroup},
    {5618, timeAt(24)},
    {5619, timeAt(32).ifSet()},
    {5620, kSnapshotTime, kAlways, kEndsGroup},
    {5621, u32At(40)},
    {5622, u32At(44)},
    {5623, u32At(48)},
    {5624, u32At(52)},
    {5625, u32At(56), kAlways, kEndsGroup},
    {5628, u32At(104)},
    {5629, u32At(108)},
    {5626, u32At(60)},
    {5627, u32At(64)},
    {5631, u32At(116), kAlways, kEndsGroup},
    {5632, u32At(112), kAlways, kEndsGroup},
};

// Offsets count bytes from the start of the record. The third member is the recording group:
// {5512, u32At(308), 4} prints the number at byte 308 if group 4 is recorded, and otherwise the
// text for a value that was not collected. An entry without a group has kAlways, which must be
// written out where a fourth member follows. With ifSet(), as at 476, a zero first word leaves the
// value empty, but the line with its message is still printed.
constexpr SnapshotLine kDatabaseLines[] = {
    {5508, textAt(28, 20)},
    {5509, longTextAt(48)},
    {5510, textAt(8, 20)},
    {5586, choiceAt(548, 6965), kAlways, kEndsGroup},
    {5511, u32At(304)},
    {5512, u32At(308), 4},
    {5513, u32At(312), 4},
    {5514, u32At(316)},
    {5515, u32At(320)},
    {5516, u32At(324)},
    {5517, u32At(328)},
    {5518, u32At(332)},
    {5564, u32At(552), kAlways, kEndsGroup},
    {5519, u32At(336)},
    {5520, u32At(340), 5},
    {5521, u32At(344), 5},
    {5522, u32At(348), 5},
    {5523, u32At(352), kAlways, kEndsGroup},
    {5524, u32At(356), 3},
    {5525, u32At(360), 3},
    {5567, u32At(564), 3},
    {5526, u32At(364), 3},
    {5568, u32At(568), 3},
    {5528, u32At(368), 3},
    {5529, u32At(372), 3},
    {5530, u32At(376), 3},
    {5569, u32At(572), 3},
    {5532, u32At(380), 3},
    {5533, u32At(384), 3},
    {5570, u32At(576), 3},
    {5571, u32At(580), 3},
    {5572, u32At(584), 3},
    {5573, u32At(588), 3},
    {5574, u32At(592), 3},
    {5575, u32At(596), 3, kEndsGroup},
    {5576, u32At(600), 3},
    {5577, u32At(604), 3},
    {5578, u32At(608), 3},
    {5579, u32At(612), 3},
    {5580, u32At(616), 3},
    {5581, u32At(620), 3, kEndsGroup},
    {5534, u32At(388), 3, kEndsGroup},
    {5535, u32At(392)},
    {5536, u32At(396)},
    {5537, u32At(400)},
    {5538, u32At(404)},
    {5539, u32At(408)},
    {5540, u32At(412)},
    {5542, u32At(420), kAlways, kEndsGroup},
    {5541, u32At(416)},
    {5543, u32At(424)},
    {5544, u32At(428)},
    {5582, u32At(624)},
    {5545, u32At(432)},
    {5546, u32At(436)},
    {5547, u32At(440)},
    {5548, u32At(444), kAlways, kEndsGroup},
    {5549, u32At(448)},
    {5550, u32At(452)},
    {5551, u32At(456)},
    {5552, u32At(460), kAlways, kEndsGroup},
    {5553, u32At(464), kAlways, kEndsGroup},
    {5554, timeAt(468)},
    {5555, timeAt(476).ifSet()},
    {5556, timeAt(484).ifSet()},
    {5557, kSnapshotTime, kAlways, kEndsGroup},
    {5565, u32At(556)},
    {5566, u32At(560)},
    {5558, u32At(492)},
    {5559, u32At(496)},
    {5560, u32At(500), kAlways, kEndsGroup},
    {5561, u32At(504)},
    {5562, u32At(508)},
    {5563, u32At(512)},
    {5584, u32At(628)},
    {5585, u32At(632), kAlways, kEndsGroup},
    {5587, u32At(636)},
    {5588, u32At(640), kAlways, kEndsGroup},
    {5589, u32At(644)},
    {5590, u32At(648)},
    {5591, u32At(652)},
    {5592, u32At(656), kAlways, kEndsGroup},
};

}  // namespace

// The record type in the template argument decides which bytes the offsets of kManagerLines refer
// to, so type and table have to change together.
int clp_dbm_snapshot(const sqlm_collected& collected, RecordStream& records) {
    Report report;
    printRecord<sqlm_vek>(report, kManagerTitle, kManagerLines, records, collected);
    return report.result();
}

// No further records belong to this report, so the pointer that printRecord returns is not needed.
// If the walk has already ended, neither title nor lines are printed and the result is that of an
// untouched report.
int clp_db_snapshot(const sqlm_collected& collected, RecordStream& records) {
    Report report;
    printRecord<sqlm_dbase>(report, kDatabaseTitle, kDatabaseLines, records, collected);
    return report.result();
}
