// ROLLFORWARD DATABASE with its report, PRUNE HISTORY and UPDATE HISTORY.

#include "backend/admin/frame.h"
#include "backend/admin/handlers.h"
#include "backend/reports/report.h"
#include "vek/admin_history.h"
#include "vek/admin_recovery.h"

namespace {

struct clpParm_sqlurllf {
    char database[kAliasSize];
    char user[19];
    char password[20];
    be16 action;
    char text1[27];
    char text2[255];
    be16 value1;
    DirectoryField<> directory;
};
static_assert(offsetof(clpParm_sqlurllf, directory) == 0x14e);

struct clpParm_sqluhprn {
    char text1[28];
    be16 value1;
};

struct clpParm_sqluhupd {
    char text1[30];
    char text2[1024];
    char text3[2];
    char text4[kLastTextSize];
};

struct RollforwardOutputs {
    char unprinted[36];
    char text1[16];
    char text2[16];
    char text3[16];
    char text4[28];
};

/// The one warning of a roll forward that asks the user.
constexpr int32_t kRollforwardQuestion = 3799;

namespace msg {

constexpr int32_t kRollforwardTitle = 5100;
constexpr int32_t kRollforwardText1 = 5101;
constexpr int32_t kRollforwardTexts2And3 = 5102;
constexpr int32_t kRollforwardText4 = 5103;

}  // namespace msg

int printRollforward(std::string_view database, const RollforwardOutputs& out) {
    constexpr size_t kText4Length = 26;
    Report report;
    report.title(msg::kRollforwardTitle, {database});
    report.message(msg::kRollforwardText1, {fieldText(out.text1)});
    report.message(msg::kRollforwardTexts2And3, {fieldText(out.text2), fieldText(out.text3)});
    report.message(msg::kRollforwardText4, {slice(fieldText(out.text4), 0, kText4Length)});
    return report.close(kEndsGroup);
}

}  // namespace

int clpbp_exe_sqlurllf() {
    auto& p = parameters<clpParm_sqlurllf>();
    if (!allTerminated(p.database, p.user, p.password, p.text1, p.text2, p.directory.path)) {
        return refuseCommand();
    }
    if (!p.directory.enter()) return clp_send_cmdcb();

    sqlca& ca = commandSqlca();
    RollforwardOutputs out{};
    auto rollForward = [&] {
        sqlurllf_api(p.database, p.action, out.unprinted, p.text1, out.text1, out.text2, out.text3,
                     out.text4, p.user, p.password, p.text2, p.value1, nullptr, &ca);
    };
    rollForward();
    if (!passwordWillBeAsked()) blankPassword(p.password);
    askOrContinue(ca.sqlcode == kRollforwardQuestion, p.action, action::kContinueRollforward,
                  rollForward);

    int result = leaveDirectory(clp_send_cmdcb());
    return reportFollows(result) ? printRollforward(p.database, out) : result;
}

int clpbp_exe_sqluhprn() {
    auto& p = parameters<clpParm_sqluhprn>();
    if (!isTerminated(p.text1)) return refuseCommand();
    sqluhprn(p.text1, p.value1, nullptr, &commandSqlca());
    return clp_send_cmdcb();
}

int clpbp_exe_sqluhupd() {
    auto& p = parameters<clpParm_sqluhupd>();
    if (!allTerminated(p.text1, p.text2, p.text3, p.text4)) return refuseCommand();
    sqluhupd(p.text1, p.text2, p.text3, p.text4, nullptr, &commandSqlca());
    return clp_send_cmdcb();
}
