// GET MONITOR SWITCHES, UPDATE MONITOR SWITCHES and RESET MONITOR.

#include "backend/reports/handlers.h"
#include "backend/reports/monitor_buffer.h"
#include "backend/reports/report.h"

namespace {

// The groups are handed to sqlmon where they lie in the parameter block, so their layout must be
// the one that the call expects.
struct clpParm_sqlumon {
    be32 version;
    uint8_t unused[4];
    sqlm_recording_group groups[monitor::kGroupCount];
};

struct clpParm_sqlmrset {
    be32 version;
    be32 value1;
    char text1[kLastTextSize];
};

/// GET MONITOR SWITCHES has no parameter block: its version is this byte of the reserved word.
constexpr size_t kVersionByte = 2;

constexpr int32_t kTitle = 5500;

// The order of the rows is the order of the report, and neither groups nor messages are sorted:
// group 3 comes first, with message 5504. The group is an index into the array that sqlmon fills.
constexpr struct {
    int group;
    int32_t message;
} kSwitchLines[] = {{3, 5504}, {4, 5502}, {5, 5501}, {1, 5506}, {2, 5503}, {0, 5505}};

/// Formats the line of a switch into the line buffer.
void clp_display_switch(int group, const sqlm_recording_group* groups, int32_t message) {
    // The size of the literal already counts its terminator, so the word and a full time text fit
    // together.
    char state[sizeof "ON  " + kTimeTextSize] = "OFF";
    if (groups[group].outputState == monitor::kOn) {
        TextWriter(state).append("ON  ").append(TimeText(groups[group].started));
    }
    // The line buffer is shared, so the caller must send each line before formatting the next.
    formatMessage({clpbGlob.msgline.text, kMessageSize}, message, {state});
}

}  // namespace

int clpbp_exe_sqlgmon() {
    sqlm_recording_group groups[monitor::kGroupCount] = {};
    // The same call also changes switches. Marking every group as a query makes it report the
    // states and leave them alone.
    for (sqlm_recording_group& group : groups) group.inputState = monitor::kQueryOnly;
    sqlmon(clpbGlob.cmdcb.reserved[kVersionByte], nullptr, groups, &commandSqlca());
    if (int result = clp_send_cmdcb(); !reportFollows(result)) return result;

    Report report;
    report.title(kTitle);
    for (const auto& line : kSwitchLines) {
        clp_display_switch(line.group, groups, line.message);
        report.send();
    }
    return report.close(kEndsGroup);
}

// Passes the requested states on and replies with the outcome; no report follows.
int clpbp_exe_sqlumon() {
    auto& p = parameters<clpParm_sqlumon>();
    sqlmon(p.version, nullptr, p.groups, &commandSqlca());
    return clp_send_cmdcb();
}

int clpbp_exe_sqlmrset() {
    auto& p = parameters<clpParm_sqlmrset>();
    if (!isTerminated(p.text1)) return refuseCommand();
    sqlmrset(p.version, nullptr, p.value1, p.text1, &commandSqlca());
    return clp_send_cmdcb();
}
