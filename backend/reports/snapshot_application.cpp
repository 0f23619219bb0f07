// The snapshot of an application.

#include "backend/reports/snapshot.h"
#include "backend/reports/snapshot_lines.h"

namespace {

using namespace snapshot;

// Prints one application's record from tables that pair message numbers with places in the record.
// clp_appl_snapshot() has the title and kLines printed first, then takes the statement's text from
// the stream, and last prints kLinesAfterStatement from the same fixed record. The stream decides
// the order: the statement's length is known only from the record, and its text has to be taken
// before the next record can be read. One Report runs through all steps, so the first failure
// silences the rest.
constexpr int32_t kTitle = 5810;
constexpr int32_t kStatement = 5894;
// Rows of kLines with 1 in their third column name the same recording group, so a change here
// concerns them too.
constexpr size_t kStatementGroup = 1;

// {message, value, recording group, catmsg}
constexpr SnapshotLine kLines[] = {
    {5811, u32At(8)},
    {5812, codeAt(12, kApplicationStatusBase)},
    {5813, timeAt(20).ifSet(), 0},
    {5814, u32At(16)},
    {5920, u16At(1080)},
    {5916, textAt(1040, 32)},
    {5815, textAt(28, 20)},
    {5816, textAt(48, 32)},
    {5817, textAt(80, 4)},
    {5818, textAt(84, 20)},
    {5915, textAt(1020, 20)},
    {5819, textAt(104, 20)},
    {5820, textAt(124, 20)},
    {5917, u32At(1072)},
    {5918, code16At(1076, 6400)},
    {5919, code16At(1078, 6450)},
    {5821, textAt(184, 20)},
    {5822, longTextAt(204)},
    {5823, textAt(164, 20)},
    {5824, textAt(144, 20), kAlways, kEndsGroup},
    {5825, u32At(460)},
    {5826, u32At(464), 4},
    {5827, u32At(468), 4},
    {5830, u32At(480), 4},
    {5828, u32At(472)},
    {5829, u32At(476)},
    {5898, u32At(940), kAlways, kEndsGroup},
    {5831, u32At(484), 0},
    {5832, u32At(488).ifSet(496), 4},
    {5837, textAt(516, 32).ifSet(496), 4},
    {5838, textAt(548, 4).ifSet(496), 4},
    {5897, textAt(920, 20).ifSet(496), 4},
    {5896, textAt(900, 20).ifSet(496), 4},
    {5895, textAt(880, 20).ifSet(496), 4},
    {5834, codeAt(496, 5665).ifSet(), 4},
    {5835, codeAt(500, 5654).ifSet(496), 4},
    {5836, u32At(504).ifSet(496), 4},
    {5839, timeAt(508).ifSet(), 4, kEndsGroup},
    {5840, u32At(552), 5},
    {5841, u32At(556), 5},
    {5842, u32At(560), 5, kEndsGroup},
    {5843, u32At(564), 3},
    {5844, u32At(568), 3},
    {5845, u32At(572), 3},
    {5847, u32At(576), 3},
    {5848, u32At(580), 3},
    {5849, u32At(584), 3},
    {5850, u32At(588), 3},
    {5851, u32At(592), 3, kEndsGroup},
    {5907, u32At(988), 3},
    {5908, u32At(992), 3},
    {5909, u32At(996), 3},
    {5910, u32At(1000), 3},
    {5911, u32At(1004), 3},
    {5912, u32At(1008), 3, kEndsGroup},
    {5852, u32At(596)},
    {5853, u32At(600)},
    {5854, u32At(604)},
    {5855, u32At(608)},
    {5856, u32At(612)},
    {5857, u32At(616)},
    {5859, u32At(624), kAlways, kEndsGroup},
    {5858, u32At(620)},
    {5860, u32At(628)},
    {5861, u32At(632)},
    {5903, u32At(976)},
    {5862, u32At(636)},
    {5863, u32At(640)},
    {5864, u32At(644)},
    {5865, u32At(648), kAlways, kEndsGroup},
    {5866, u32At(652)},
    {5867, u32At(656)},
    {5868, u32At(660)},
    {5869, u32At(664)},
    {5905, u32At(980)},
    {5906, u32At(984), kAlways, kEndsGroup},
    {5870, u32At(668), kAlways, kEndsGroup},
    {5879, u32At(768), 0},
    {5880, timeAt(776).ifSet(), 0},
    {5881, timeAt(784).ifSet(), 0},
    {5882, timeAt(792).ifSet(), 0},
    {5883, codeAt(772, 5688).ifSet(), 0, kEndsGroup},
    {5884, u32At(800)},
    {5885, u32At(804)},
    {5886, u32At(808)},
    {5887, u32At(812), kAlways, kEndsGroup},
    {5913, u32At(1012)},
    {5914, u32At(1016), kAlways, kEndsGroup},
    {5892, u32At(840)},
    {5893, u32At(844), kAlways, kEndsGroup},
    {5888, timeAt(816)},
    {5889, timeAt(824)},
    {5890, timeAt(832).ifSet()},
    {5891, kSnapshotTime, kAlways, kEndsGroup},
    {5871, codeAt(672, 5676).ifSet(), 1},
    {5846, codeAt(676, 5679).ifSet(), 1},
    {5872, u32At(680).ifOne(672), 1},
    {5877, textAt(728, 20).ifOne(672), 1},
    {5878, textAt(748, 20).ifOne(672), 1},
    {5876, textAt(708, 20).unlessBlank(), 1},
    {5873, u32At(688), 1},
    {5874, timeAt(692).ifSet(), 1},
    {5875, timeAt(700).ifSet(), 1, kEndsGroup},
    {5901, secondsAt(960), 1},
    {5902, secondsAt(968), 1},
    {5899, secondsAt(944)},
    {5900, secondsAt(952), kAlways, kEndsGroup},
};

// A table of its own because these lines appear below the statement, although their values lie in
// the fixed record: the offsets count from the record's start, not from the end of the text.
// kAlways is spelled out only where a catmsg has to follow it.
constexpr SnapshotLine kLinesAfterStatement[] = {
    {5921, u32At(1084)},
    {5922, u32At(1088), kAlways, kEndsGroup},
    {5923, u32At(1100)},
    {5924, u32At(1104), kAlways, kEndsGroup},
};

void printStatement(Report& report, Bytes statement, const sqlm_collected& collected) {
    if (!isRecorded(collected, kStatementGroup)) {
        // The temporary MessageText lives until the whole call has ended, so its text stays valid
        // while the message is sent.
        report.message(kStatement, {MessageText(kNotCollectedMessage, kMessageWidth)}, kEndsGroup);
        return;
    }
    report.message(kStatement);
    // An empty statement leaves just the heading and the blank line, with no text line between
    // them.
    if (!statement.empty()) report.text(asText(statement), kEndsGroup);
    report.blank();
}

}  // namespace

int clp_appl_snapshot(const sqlm_collected& collected, RecordStream& records) {
    Report report;
    const auto* application = printRecord<sqlm_appl>(report, kTitle, kLines, records, collected);
    // Without a record there is no statement length to go by, so nothing more is read here; kGoOn
    // lets printSnapshot() carry on.
    if (application == nullptr) return kGoOn;
    // The text is taken even when the group was not recorded or a line has failed, because the
    // stream must move past it. With a length of 120, leaving those bytes would make the next
    // peek() read text as a record header.
    printStatement(report, records.take(application->statementLength), collected);
    printLines(report, kLinesAfterStatement, bytesOf(*application), collected);
    // The result is returned without close(), since printSnapshot() sends one closing line after
    // all records.
    return report.result();
}
