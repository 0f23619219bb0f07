// LIST TABLESPACES and LIST TABLESPACE CONTAINERS.

#include <algorithm>
#include <iterator>

#include "backend/reports/handlers.h"
#include "backend/reports/report.h"
#include "vek/admin_tablespaces.h"

namespace {

// Lists the tablespaces, or the containers of one tablespace, by means of a scan. Each command
// opens its scan, replies with the outcome, prints a title and leaves the rest to printScan, which
// fetches, prints, closes and replies again. The fetch, print and close functions are passed in,
// so both kinds of record share that one loop. All calls report through the sqlca of the command,
// so a reply tells of the last call made before it.
struct clpParm_sqlbotsq {
    be16 detail;
};

struct clpParm_sqlbotcq {
    be32 tablespace;
    be16 detail;
};

// Any other value of `detail` gives the short form of the list.
constexpr uint16_t kShowDetail = 1;

namespace msg {

constexpr int32_t kYes = 800;
constexpr int32_t kNo = 801;
constexpr int32_t kNotApplicable = 6999;

constexpr int32_t kTablespacesTitle = 7000;
constexpr int32_t kTablespaceId = 7001;
constexpr int32_t kTablespaceName = 7002;
constexpr int32_t kTablespaceKind = 7003;
constexpr int32_t kTablespaceClass = 7004;
constexpr int32_t kState = 7005;
constexpr int32_t kTotalPages = 7006;
constexpr int32_t kUsablePages = 7007;
constexpr int32_t kPageSize = 7008;
constexpr int32_t kExtentSize = 7009;
constexpr int32_t kPrefetchSize = 7010;
constexpr int32_t kContainerCount = 7011;
constexpr int32_t kUsedPages = 7012;
constexpr int32_t kFreePages = 7013;
constexpr int32_t kHighWaterMark = 7014;
constexpr int32_t kKindWithoutFreePages = 7015;
constexpr int32_t kKindWithFreePages = 7016;
constexpr int32_t kClassWithoutFlag = 7017;
constexpr int32_t kClassOfFlag20 = 7018;
constexpr int32_t kClassOfFlag10 = 7019;
constexpr int32_t kStateHeading = 7050;
constexpr int32_t kStateLine = 7051;
constexpr int32_t kNoStateBit = 7052;

constexpr int32_t kContainersTitle = 7021;
constexpr int32_t kContainerId = 7022;
constexpr int32_t kContainerName = 7023;
constexpr int32_t kContainerType = 7024;
constexpr int32_t kContainerTotalPages = 7026;
constexpr int32_t kContainerUsablePages = 7027;
constexpr int32_t kAccessible = 7028;
constexpr int32_t kContainerTypes[] = {7029, 7030, 7031};  ///< 0, 1, any other

}  // namespace msg

/// The bits of a state that have a name: the message is the base plus the bit's number.
constexpr struct {
    int first;
    int last;
    // The two ranges use one unbroken run of messages: bits 0 to 13 give 7053 to 7066, and bit 25
    // goes on with 7042 + 25 = 7067, up to 7072 for bit 30.
    int32_t base;
} kStateBits[] = {{0, 13, 7053}, {25, 30, 7042}};

// Prints the state as a number and then one line for each named bit that is set. For 0x2 that is
// 0x0002 and message 7054. Bits 14 to 24 and bit 31 have no message and show only in the number; a
// state of 0 gets a line of its own.
void printState(Report& report, uint32_t state) {
    // The format gives at least four digits but up to eight for a large state, so the buffer is
    // sized for eight and the terminator.
    char hex[sizeof "0x12345678"];
    report.message(msg::kState, {TextWriter(hex).format("0x%-4.4x", state).text()});
    report.message(msg::kStateHeading);
    if (state == 0) report.message(msg::kStateLine, {MessageText(msg::kNoStateBit)});
    for (const auto& bits : kStateBits) {
        for (int bit = bits.first; bit <= bits.last; ++bit) {
            if ((state >> bit & 1) != 0) {
                report.message(msg::kStateLine, {MessageText(bits.base + bit)});
            }
        }
    }
}

// If both flags are set, kFlag20 decides.
int32_t classMessage(uint32_t flags) {
    if ((flags & tablespace::kFlag20) != 0) return msg::kClassOfFlag20;
    return (flags & tablespace::kFlag10) != 0 ? msg::kClassOfFlag10 : msg::kClassWithoutFlag;
}

/// False when the statistics could not be had, which ends the list.
bool printTablespace(Report& report, const TablespaceRecord& space) {
    bool detail = parameters<clpParm_sqlbotsq>().detail == kShowDetail;
    TablespaceStatistics pages{};
    if (detail) {
        sqlca& ca = commandSqlca();
        // This call uses the same sqlca as the fetch that delivered `space`, and so replaces the
        // outcome of that fetch.
        sqlbgtss(&ca, space.id, &pages);
        detail = ca.sqlcode == 0;
        // A tablespace that has no statistics is no failure: `detail` is now false, so it is
        // printed in the short form and the list goes on. Any other code leaves before a line of
        // this tablespace is printed, with the code still in the sqlca for the second reply.
        if (!detail && ca.sqlcode != sqlcode::kNoTablespaceStatistics) return false;
    }

    // Decides two things: the text for the kind, and in the full form whether free pages and high
    // water mark are numbers or read as not applicable.
    bool countsFreePages = (space.flags & tablespace::kNoFreePageCount) == 0;
    report.message(msg::kTablespaceId, {NumberText(space.id)});
    report.message(msg::kTablespaceName, {fieldText(space.name)});
    report.message(
        msg::kTablespaceKind,
        {MessageText(countsFreePages ? msg::kKindWithFreePages : msg::kKindWithoutFreePages)});
    report.message(msg::kTablespaceClass, {MessageText(classMessage(space.flags))});
    printState(report, space.state);
    // The short form ends its block with a blank line, the full one by passing kEndsGroup with its
    // last message.
    if (!detail) {
        report.blank();
        return true;
    }

    report.message(msg::kTotalPages, {NumberText(pages.totalPages)});
    report.message(msg::kUsablePages, {NumberText(pages.usablePages)});
    report.message(msg::kUsedPages, {NumberText(pages.usedPages)});
    if (countsFreePages) {
        report.message(msg::kFreePages, {NumberText(pages.freePages)});
        report.message(msg::kHighWaterMark, {NumberText(pages.highWaterMark)});
    } else {
        report.message(msg::kFreePages, {MessageText(msg::kNotApplicable)});
        report.message(msg::kHighWaterMark, {MessageText(msg::kNotApplicable)});
    }
    report.message(msg::kPageSize, {NumberText(space.pageSize)});
    report.message(msg::kExtentSize, {NumberText(space.extentSize)});
    report.message(msg::kPrefetchSize, {NumberText(space.prefetchSize)});
    report.message(msg::kContainerCount, {NumberText(space.containers)}, kEndsGroup);
    return true;
}

bool printContainer(Report& report, const ContainerRecord& container) {
    // Keeps the index within the table: types 0 and 1 stand for themselves, and a type of 5
    // becomes 2, which selects 7031.
    size_t type = std::min<size_t>(container.type, std::size(msg::kContainerTypes) - 1);
    report.message(msg::kContainerId, {NumberText(container.id)});
    report.pattern(msg::kContainerName, {fieldText(container.name)});
    report.message(msg::kContainerType, {MessageText(msg::kContainerTypes[type])});
    if (parameters<clpParm_sqlbotcq>().detail != kShowDetail) {
        report.blank();
        return true;
    }
    report.message(msg::kContainerTotalPages, {NumberText(container.totalPages)});
    report.message(msg::kContainerUsablePages, {NumberText(container.usablePages)});
    report.message(msg::kAccessible,
                   {MessageText(container.accessible != 0 ? msg::kYes : msg::kNo)});
    return true;
}

/// Prints the records of an open scan, closes it and replies a second time. After a failure the
/// reply tells of that instead, and the scan stays open.
template <typename Record>
int printScan(Report& report, int (*fetch)(sqlca*, uint32_t, Record*, uint32_t*),
              bool (*print)(Report&, const Record&), int (*closeScan)(sqlca*)) {
    sqlca& ca = commandSqlca();
    while (report.ok()) {
        // Each round starts from a cleared record and count, so nothing of the record before can
        // be taken for a new one.
        Record record{};
        uint32_t returned = 0;
        fetch(&ca, 1, &record, &returned);
        // Getting no record is the normal end if the code is 0 or kEndOfScan. With another code it
        // is a failure and falls through to the next test.
        if (returned == 0 && (ca.sqlcode == 0 || ca.sqlcode == sqlcode::kEndOfScan)) break;
        // The order matters: `print` may only see a record that was fetched without an error. If
        // it returns false, the sqlca holds the code of the call that failed inside it.
        if (ca.sqlcode != 0 || !print(report, record)) {
            // The report is closed before the reply is sent. If closing fails, its result is
            // returned and there is no second reply.
            return report.close(kInGroup) == kGoOn ? clp_send_cmdcb() : report.result();
        }
        // An interruption leaves the loop just as the end of the scan does, so the scan is still
        // closed and the reply sent.
        if (clpbGlob.interrupted != 0) break;
    }
    if (report.close(kEndsGroup) != kGoOn) return report.result();
    // Closing writes the sqlca anew, so the reply below tells of the close and no longer of
    // kEndOfScan.
    closeScan(&ca);
    return clp_send_cmdcb();
}

}  // namespace

int clpbp_exe_sqlbotsq() {
    uint32_t count = 0;
    sqlbotsq(&commandSqlca(), 0, &count);
    // This first reply carries the outcome of opening the scan. Its result decides whether a list
    // follows; if not, the function returns without fetching or closing.
    if (int result = clp_send_cmdcb(); !reportFollows(result)) return result;

    Report report;
    report.title(msg::kTablespacesTitle);
    return printScan(report, sqlbftsq, printTablespace, sqlbctsq);
}

int clpbp_exe_sqlbotcq() {
    auto& p = parameters<clpParm_sqlbotcq>();
    uint32_t count = 0;
    sqlbotcq(&commandSqlca(), p.tablespace, &count);
    // As with the tablespaces, the open is answered before any title is printed.
    if (int result = clp_send_cmdcb(); !reportFollows(result)) return result;

    Report report;
    report.title(msg::kContainersTitle, {NumberText(p.tablespace)});
    return printScan(report, sqlbftcq, printContainer, sqlbctcq);
}
