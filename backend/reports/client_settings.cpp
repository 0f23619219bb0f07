// QUERY CLIENT.

#include <iterator>

#include "backend/reports/handlers.h"
#include "backend/reports/report.h"
#include "vek/admin_client.h"

namespace {

// Fetches the client's settings in one call, sends the reply and then prints a line for each.
// kLines drives both the request and the report, so a setting and its line share an index.
constexpr int32_t kTitle = 4700;

// An empty words[1] marks a plain number, so a setting with words needs one for the value 1.
struct SettingLine {
    int32_t message;
    uint16_t type;
    std::string_view words[4];  ///< by value; none for a plain number
};

constexpr SettingLine kLines[] = {
    {4701, setting::kConnectType},
    {4702, setting::kType3, {"", "EXPLICIT", "CONDITIONAL", "AUTOMATIC"}},
    {4703, setting::kType5},
    {4704, setting::kType2, {"", "VEK", "STD"}},
    {4705, setting::kType4, {"NONE", "ONEPHASE", "TWOPHASE"}},
};

void printSetting(Report& report, const SettingLine& line, uint16_t value) {
    bool isNumber = line.words[1].empty();
    char number[8];
    TextWriter(number).format("%hu%s", value, isNumber ? "" : "??");
    bool hasWord = value < std::size(line.words) && !line.words[value].empty();
    report.message(line.message, {hasWord ? line.words[value] : number});
}

}  // namespace

int clpbp_exe_sqleqryc() {
    constexpr uint16_t kCount = std::size(kLines);
    ClientSetting settings[kCount];
    for (size_t i = 0; i < kCount; ++i) settings[i] = {kLines[i].type, 0};

    bool known = sqleqryc_api(settings, kCount, &commandSqlca()) == 0;
    // The reply goes out even when the call failed, since it carries the SQLCA.
    int result = clp_send_cmdcb();
    if (!known || !reportFollows(result)) return result;

    Report report;
    report.title(kTitle);
    for (size_t i = 0; i < kCount; ++i) printSetting(report, kLines[i], settings[i].value);
    return report.close(kEndsGroup);
}
