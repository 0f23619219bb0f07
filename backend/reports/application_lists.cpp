// LIST APPLICATIONS and LIST NVX APPLICATIONS.

#include "backend/reports/handlers.h"
#include "backend/reports/monitor_buffer.h"
#include "backend/reports/report.h"

namespace {

/// The recording group that notes when an application's status changed.
constexpr size_t kStatusTimeGroup = 0;

// One form of a list: its two heading messages and the function that prints a row. Each list has a
// pair of these, and printList picks one by the command's showDetail.
template <typename Record>
struct ListLayout {
    int32_t headings[2];
    void (*printRow)(Report& report, const Record& record, const sqlm_collected& collected);
};

// The precisions keep each read within its field, which then needs no terminator. `collected` goes
// unused here; it is there so that the short and the detailed printer fit the same pointer in
// ListLayout.
void printApplication(Report& report, const ListedApplication& a, const sqlm_collected&) {
    report.row("%.8s %.20s %-10u %.30s %.8s\n", a.authorizationId, a.name, a.handle.get(), a.id,
               a.database);
}

void printApplicationDetail(Report& report, const ListedApplication& a,
                            const sqlm_collected& collected) {
    char changed[kMessageSize] = "";
    // The column has three states: a message when the group was not recorded, nothing when it was
    // recorded but the time is zero, and otherwise the time.
    if (!isRecorded(collected, kStatusTimeGroup)) {
        copyText(changed, MessageText(kNotCollectedMessage, kMessageWidth).firstLine());
    } else if (a.statusChanged.seconds != 0) {
        copyText(changed, TimeText(a.statusChanged));
    }
    std::string_view path = strippedText(a.databasePath);
    // The path is a view without a terminator, so its length is passed along, and "" stands in for
    // the pointer of an empty one. The temporary behind c_str() lives until the call has returned.
    report.row("%.8s %.20s %-10u %.30s %.4s %-30s %-26s %.8s %.*s\n", a.authorizationId, a.name,
               a.handle.get(), a.id, a.sequence,
               codeText(kApplicationStatusBase, a.status).firstLine().c_str(), changed, a.database,
               static_cast<int>(path.size()), path.empty() ? "" : path.data());
}

// Width and precision together fix each text column: a text16 of three characters still takes 20
// places, and a longer one is cut at 20.
void printNvxApplication(Report& report, const ListedNvxApplication& a, const sqlm_collected&) {
    report.row("%-8.8s %-20.20s %-10u %-32.32s\n", a.text72, a.text16, a.number8.get(), a.text192);
}

// Not simply the short row with more columns: the fourth is text36 here, while text192, fourth in
// the short form, comes tenth. The 13 conversions and the 13 arguments have to be changed in step.
void printNvxApplicationDetail(Report& report, const ListedNvxApplication& a,
                               const sqlm_collected&) {
    report.row(
        "%-8.8s %-20.20s %-10u %-32.32s %-4.4s %-8.8s %-8.8s %-8.8s %-10u %-32.32s %-4.4s "
        "%-20.20s %-8.8s\n",
        a.text72, a.text16, a.number8.get(), a.text36, a.text68, a.text132, a.text92, a.text112,
        a.number12.get(), a.text192, a.text224, a.text152, a.text172);
}

// Without and with SHOW DETAIL.
constexpr ListLayout<ListedApplication> kLayouts[] = {{{5769, 5770}, printApplication},
                                                      {{5772, 5773}, printApplicationDetail}};
constexpr ListLayout<ListedNvxApplication> kNvxLayouts[] = {
    {{4600, 4601}, printNvxApplication}, {{4602, 4603}, printNvxApplicationDetail}};

template <typename Record>
int printList(const ListLayout<Record> (&layouts)[2], uint32_t count,
              const sqlm_collected& collected, RecordStream records) {
    // A warning in the SQLCA suppresses the list just as an error does, and an empty list prints
    // no headings either.
    if (commandSqlca().sqlcode != 0 || count == 0) return kGoOn;
    // Any non-zero showDetail becomes 1, which keeps the index within the two layouts.
    const auto& layout = layouts[parameters<clpParm_sqlmonss>().showDetail != 0 ? 1 : 0];
    Report report;
    report.blank();
    for (int32_t heading : layout.headings) report.message(heading);
    // `count` is only an upper limit: if it says 3 and the stream holds two records, the null ends
    // the loop after two rows. An interrupt ends it between rows, and the report is still closed.
    for (; count > 0 && report.ok() && clpbGlob.interrupted == 0; --count) {
        const Record* record = records.next<Record>();
        if (record == nullptr) break;
        layout.printRow(report, *record, collected);
    }
    return report.close(kEndsGroup);
}

int printApplications(const sqlm_collected& collected, RecordStream records) {
    return printList(kLayouts, collected.applications, collected, records);
}

// The count, the layouts and the record type must belong together, since printList reads the
// stream as the layouts' record type.
int printNvxApplications(const sqlm_collected& collected, RecordStream records) {
    return printList(kNvxLayouts, collected.nvxApplications, collected, records);
}

}  // namespace

// The buffer is left to runMonitorCommand, which gets the printer as a callback; the two commands
// differ only in trace number and printer.
int clpbp_exe_sqlmlstap() {
    return runMonitorCommand({.trace = tracePoint(81),
                              .allocationProbe = 1,
                              .releaseProbe = 2,
                              .print = printApplications});
}

int clpbp_exe_sqlmonss_nvx() {
    return runMonitorCommand({.trace = tracePoint(95),
                              .allocationProbe = 1,
                              .releaseProbe = 2,
                              .print = printNvxApplications});
}
