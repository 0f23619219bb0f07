// GET DATABASE CONFIGURATION.

#include <iterator>

#include "backend/process/trace.h"
#include "backend/reports/config_display.h"
#include "backend/reports/handlers.h"

namespace {

using namespace form;

struct clpParm_sqlfxdb {
    char database[kAliasSize];
};

constexpr uint8_t kTraceFunction = 47;
constexpr int32_t kTitle = 8600;

// The order here is that of the request alone; the report follows the order of kLines. All 57
// tokens but 44 have a line there.
constexpr uint16_t kTokens[] = {
    51,  25, 47, 112, 90, 56,  38, 101, 120, 44,  111, 22,  100, 124, 50, 54,  42, 40,  57,
    46,  9,  30, 35,  1,  34,  23, 114, 33,  18,  105, 103, 16,  17,  6,  3,   15, 32,  20,
    107, 36, 37, 39,  48, 122, 31, 43,  102, 113, 41,  5,   52,  45,  53, 121, 24, 115, 55};

// The token is listed in kTokens but skipped before the first request, so its value is not
// fetched.
constexpr uint16_t kUnaskedToken = 44;
constexpr uint16_t kNewestToken = 57;  ///< not every server knows it

// Values 0, 1 and 2 pick their word from the table, and anything above reads as "YES". The bound
// check keeps an unexpected value from indexing past the table.
constexpr const char* scopeWord(uint16_t value) {
    constexpr const char* kWords[] = {"NO", "DATABASE", "TABLESPACE"};
    return value < std::size(kWords) ? kWords[value] : "YES";
}

/// A value of 0 leaves the choice to the database manager, which is asked for it.
void writeInherited(TextWriter& out, MutableBytes value) {
    // This number belongs to the manager's own parameters. In kTokens above, 20 is a different
    // parameter, a text of 1024 bytes.
    constexpr uint16_t kManagerToken = 20;
    constexpr uint8_t kManagerFailedProbe = 2;
    if (storedAs<uint16_t>(value) != 0) return writeAccessOrRestart(out, value, kTraceFunction);

    // The entry points at the value's own bytes in the work area, so the manager's answer replaces
    // the 0 there, and the storedAs below reads the new value.
    ConfigEntry entry{kManagerToken, value.data()};
    sqlca& ca = commandSqlca();
    sqlfxsys(1, &entry, &ca);
    // The word goes out before the check, so a failed query still prints "SYSTEM", just without
    // the part in parentheses. An answer of 1 gives "SYSTEM (ACCESS)".
    out.append("SYSTEM");
    if (ca.sqlcode != 0) return tracePoint(kTraceFunction).error(kManagerFailedProbe, ca.sqlcode);
    out.format(" (%s)", storedAs<uint16_t>(value) == 1 ? "ACCESS" : "RESTART");
}

bool showsToken22(const ConfigDisplay&) {
    clp_srv_type type = clpbGlob.srvtype_db;
    return type != clp_srv_type::garnet && type != clp_srv_type::pine &&
           type != clp_srv_type::quill;
}

// {message, token, form, catmsg, condition}
constexpr ConfigLine kLines[] = {
    {9060, 102, kHex},
    {8720, 124, kHex, kEndsGroup},
    {9130, 121, text(34)},
    {8660, 101, kU16},
    {8670, 120, text(18)},
    {8710, 100, kU16, kEndsGroup},
    {8700, 22, kYesNo, kInGroup, {showsToken22}},
    {8780, 46, longText(256), kEndsGroup},
    {8630, 112, kYesNo},
    {8690, 111, kYesNo},
    {9070, 113, kWord<scopeWord>, kEndsGroup},
    {8920, 114, kYesNo},
    {9150, 115, kYesNo, kEndsGroup},
    {8775, 57, kLowHalfOfU32},
    {9010, 36, kU16},
    {9035, 48, kU16, kEndsGroup},
    {8730, 50, kU16},
    {8645, 56, kI32},
    {8850, 33, kU16},
    {8960, 55, kU32},
    {8640, 90, kU32},
    {8830, 1, kU16, kEndsGroup},
    {9100, 52, kU32},
    {9120, 53, kU16},
    {8610, 51, kU16},
    {9040, 31, kU16},
    {9110, 45, kU32, kEndsGroup},
    {8790, 9, kU32},
    {8950, 15, kU16},
    {8840, 34, kI16, kEndsGroup},
    {8650, 38, kU16},
    {9020, 37, kU16},
    {9030, 39, kU16},
    {8810, 35, kYesNo},
    {9080, 41, kYesNo},
    {8770, 40, kU16, kEndsGroup},
    {9000, 122, kU16},
    {8750, 54, kU32, kEndsGroup},
    {8930, 6, kU16},
    {8625, 47, kU16},
    {8940, 3, kU16, kEndsGroup},
    {8860, 18, kU16},
    {8890, 16, kU16},
    {8900, 17, kU16},
    {8980, 20, longText(1024)},
    {8880, 103, longText(1024)},
    {8990, 107, longText(1024)},
    {8870, 105, longText(1024), kEndsGroup},
    {8970, 32, kU16},
    {9090, 5, kU16},
    {8910, 23, kOnOff},
    {9140, 24, kOnOff, kEndsGroup},
    {8620, 25, kOnOff},
    {8800, 30, {sizeof(uint16_t), writeInherited}},
    {8760, 42, kI16},
    {9050, 43, kI16, kEndsGroup},
};

// The values of kLines add up to 4518 bytes, which leaves 266 for the token without a line. A new
// line or a longer text must still leave some room, hence the strict comparison below.
constexpr size_t kWorkAreaSize = 4784;
static_assert(valueBytes(kLines) < kWorkAreaSize &&
              std::size(kTokens) <= ConfigDisplay::kMaxTokens);

}  // namespace

// Fetches the parameters, replies, and only then prints, because the front end gets the outcome of
// the command before any report line.
int clpbp_exe_sqlfxdb() {
    auto& p = parameters<clpParm_sqlfxdb>();
    if (!isTerminated(p.database)) return refuseCommand();

    uint8_t workArea[kWorkAreaSize] = {};
    ConfigDisplay display(kTokens, kLines, workArea);
    display.skip({kUnaskedToken});
    if (isOlderServer()) display.skip({kNewestToken});

    sqlca& ca = commandSqlca();
    sqlfxdb(p.database, display.count(), display.entries(), &ca);
    // The server may lack the newest parameter without isOlderServer telling so. The request is
    // then repeated once without it, and the second call's SQLCA is the one that the reply
    // follows.
    if (ca.sqlcode == sqlcode::kUnknownToken) {
        display.skip({kNewestToken});
        sqlfxdb(p.database, display.count(), display.entries(), &ca);
    }
    if (int result = clp_send_cmdcb(); !reportFollows(result)) return result;

    Report report;
    report.title(kTitle, {p.database});
    return display.print(report);
}
