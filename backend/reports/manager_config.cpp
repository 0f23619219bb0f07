// GET DATABASE MANAGER CONFIGURATION. Which lines it shows depends on the type of the node.

#include <bit>
#include <iterator>

#include "backend/process/trace.h"
#include "backend/reports/config_display.h"
#include "backend/reports/handlers.h"
#include "common/scope_guard.h"

namespace {

using namespace form;

constexpr uint8_t kTraceFunction = 48;

// The 62 tokens fill ConfigDisplay::kMaxTokens exactly, so one more needs a higher limit there.
// Token 29 is requested although no line shows it.
constexpr uint16_t kTokens[] = {94, 95, 93, 26, 61, 15, 78, 18, 42,  27, 28, 77, 30,  31, 32, 33,
                                34, 35, 29, 64, 65, 40, 75, 74, 73,  72, 41, 47, 48,  71, 20, 81,
                                12, 13, 80, 60, 45, 43, 79, 7,  100, 6,  44, 49, 101, 19, 68, 76,
                                1,  21, 90, 92, 91, 17, 24, 39, 63,  62, 67, 66, 25,  69};

// The conditions of most lines read this parameter's value, so it must stay in the request and
// must not be skipped.
constexpr uint16_t kNodeTypeToken = 100;

// The messages for the known types are numbered in a row from kNodeTypeBase, so the type is simply
// added to it. A type out of range is traced and reads as the message for an unknown one.
void writeNodeType(TextWriter& out, MutableBytes value) {
    constexpr int32_t kUnknown = 4506;
    constexpr uint8_t kUnknownTypeProbe = 2;
    uint16_t type = storedAs<uint16_t>(value);
    if (type >= kNodeTypes) tracePoint(kTraceFunction).error(kUnknownTypeProbe, value);
    out.append(MessageText(type < kNodeTypes ? kNodeTypeBase + type : kUnknown));
}

// The value is the big-endian bit pattern of a float. Reading it as an integer first puts the
// bytes in the machine's order; 0x3F800000 then prints as 1.000000e+00.
void writeFloat(TextWriter& out, MutableBytes value) {
    out.format("%e", std::bit_cast<float>(storedAs<uint32_t>(value)));
}

// Adapts the shared writer to the signature that ConfigForm expects, adding this command's trace
// function.
void writeToken20(TextWriter& out, MutableBytes value) {
    writeAccessOrRestart(out, value, kTraceFunction);
}

/// Tells only whether a secret is set, not even how long it is.
void writeMasked(TextWriter& out, MutableBytes value) {
    if (value[0] != 0) out.append("*****");
}

/// A signed number, of which -1 reads as a word.
template <typename T, const char* kDefault>
void writeNumberOr(TextWriter& out, MutableBytes value) {
    // T must be signed: two bytes of 0xFF read as -1 with int16_t, but as 65535 with uint16_t,
    // which would never match.
    if (storedAs<T>(value) != -1) return kNumber<T>.write(out, value);
    out.append(kDefault);
}

template <typename T, const char* kDefault>
constexpr ConfigForm kNumberOr{sizeof(T), writeNumberOr<T, kDefault>};

// These words are named arrays because a string literal cannot be a template argument for a
// pointer.
constexpr char kSystem[] = "SYSTEM";
constexpr char kMinPrivMem[] = "MIN_PRIV_MEM";
constexpr char kMaxAgents[] = "MAXAGENTS";

// Only 1 counts as yes here, unlike yesOrNo, which takes any value but 0. A value of 2 reads "NO".
constexpr const char* yesIfOne(uint16_t value) { return value == 1 ? "YES" : "NO"; }
constexpr const char* dceIfOne(uint16_t value) { return value == 1 ? "DCE" : "NONE"; }
// 0 reads "SERVER", 1 reads "CLIENT" and everything above reads "NVX".
constexpr const char* sideWord(uint16_t value) {
    constexpr const char* kWords[] = {"SERVER", "CLIENT"};
    return value < std::size(kWords) ? kWords[value] : "NVX";
}

// Compares the fetched node type with each listed one. For isNode<0, 1, 3>, type 3 holds and type
// 2 does not. The answer means something only after the request has filled in the values.
template <uint16_t... kTypes>
bool isNode(const ConfigDisplay& display) {
    uint16_t type = storedAs<uint16_t>(display.valueOf(kNodeTypeToken));
    return ((type == kTypes) || ...);
}

bool showsTokens76And77(const ConfigDisplay& display) {
    clp_srv_type type = clpbGlob.srvtype_inst;
    return (type == clp_srv_type::pine || type == clp_srv_type::quill) && isNode<1, 2, 3>(display);
}

// Node type 1 shows these lines on every server type, while types 2 and 3 show them only on the
// two server types named above.
bool showsTokens73To75(const ConfigDisplay& display) {
    return isNode<1>(display) || showsTokens76And77(display);
}

constexpr bool kElseBlank = true;
constexpr ConfigCondition kNode1{isNode<1>};
constexpr ConfigCondition kNodes013{isNode<0, 1, 3>};
constexpr ConfigCondition kNodes123{isNode<1, 2, 3>};
// These are for a line that ends a group whose earlier lines may be printed without it. On node
// type 2, token 67 is shown but token 68 is not, and the blank line still has to separate the
// group from the next.
constexpr ConfigCondition kNodes013ElseBlank{isNode<0, 1, 3>, kElseBlank};
constexpr ConfigCondition kNodes123ElseBlank{isNode<1, 2, 3>, kElseBlank};

constexpr int32_t kTitle = 8000;

// {message, token, form, catmsg, condition}
constexpr ConfigLine kLines[] = {
    {8370, 100, {sizeof(uint16_t), writeNodeType}, kEndsGroup},
    {8420, 101, kHex, kEndsGroup},
    {8320, 45, kU16, kInGroup, kNodes013},
    {8050, 42, {sizeof(float), writeFloat}, kInGroup, kNodes013},
    {8380, 6, kU16, kInGroup, kNodes013},
    {8550, 66, text(20), kEndsGroup},
    {8160, 64, kU16},
    {8170, 65, longText(216), kEndsGroup},
    {8090, 0, {}, kInGroup, kNodes013},
    {8100, 33, kOnOff, kInGroup, kNodes013},
    {8110, 34, kOnOff, kInGroup, kNodes013},
    {8120, 35, kOnOff, kInGroup, kNodes013},
    {8130, 31, kOnOff, kInGroup, kNodes013},
    {8140, 32, kOnOff, kInGroup, kNodes013},
    {8150, 30, kOnOff, kEndsGroup, kNodes013},
    {8480, 17, kU32, kEndsGroup, kNodes013},
    {8500, 39, text(17)},
    {8510, 63, text(17)},
    {8520, 62, text(17), kEndsGroup},
    {8035, 78, kWord<sideWord>, kEndsGroup, kNodes013},
    {8070, 27, longText(216), kEndsGroup, kNodes013},
    {8350, 79, kU16, kInGroup, kNodes013},
    {8560, 69, kU16, kEndsGroup, kNodes013},
    {8040, 18, kU32, kInGroup, kNodes013},
    {8430, 19, kU32, kEndsGroup, kNodes013},
    {8020, 61, kU16, kInGroup, kNodes013},
    {8340, 43, kU32, kInGroup, kNodes013},
    {8400, 44, kNumberOr<int32_t, kMinPrivMem>, kEndsGroup, kNodes013},
    {8470, 21, kU32, kEndsGroup, kNodes013},
    {8180, 40, kWord<yesIfOne>, kEndsGroup},
    {8030, 15, kU32, kInGroup, kNodes013},
    {8460, 1, kU16, kInGroup, kNodes123},
    {8220, 72, kU16, kInGroup, kNodes123},
    {8410, 49, kU32, kInGroup, kNodes013},
    {8230, 41, kU16, kEndsGroup, kNodes123ElseBlank},
    {8010, 26, kNumberOr<int16_t, kSystem>, kInGroup, kNodes013},
    {8290, 12, kU32, kInGroup, kNodes013},
    {8300, 13, kNumberOr<int32_t, kMaxAgents>, kInGroup, kNodes013},
    {8330, 60, kU16, kEndsGroup, kNodes013},
    {8280, 81, kYesNo, kInGroup, kNode1},
    {8310, 80, kNumberOr<int32_t, kMaxAgents>, kEndsGroup, kNode1},
    {8260, 20, {sizeof(uint16_t), writeToken20}, kEndsGroup, kNodes013},
    {8530, 67, text(9)},
    {8440, 68, kU16, kEndsGroup, kNodes013ElseBlank},
    {8474, 92, text(12), kInGroup, kNodes013},
    {8472, 90, kI32, kInGroup, kNodes013},
    {8476, 91, kI32, kEndsGroup, kNodes013},
    {8360, 7, text(10), kEndsGroup, kNodes123},
    {8490, 24, text(15), kInGroup, kNode1},
    {8540, 25, text(65), kInGroup, kNode1},
    {8080, 28, text(26), kEndsGroup, kNodes123ElseBlank},
    {8240, 47, text(50), kInGroup, kNode1},
    {8390, 48, text(52), kInGroup, kNode1},
    {8270, 71, text(6), kEndsGroup, kNode1},
    {8210, 73, kWord<dceIfOne>, kInGroup, {showsTokens73To75}},
    {8200, 74, longText(256), kInGroup, {showsTokens73To75}},
    {8190, 75, longText(256), kInGroup, {showsTokens73To75}},
    {8450, 76, longText(256), kInGroup, {showsTokens76And77}},
    {8045, 77, longText(32), kEndsGroup, {showsTokens76And77, kElseBlank}},
    {8582, 94, text(65), kInGroup, kNodes013},
    {8584, 95, text(65), kInGroup, kNodes013},
    {8580, 93, {66, writeMasked}, kInGroup, kNodes013},
};

// The lines take 1850 bytes and token 29 is allowed 2 more, so 1852 of the 1860 are spoken for. A
// longer text soon needs a larger area.
constexpr size_t kWorkAreaSize = 1860;
static_assert(valueBytes(kLines) + sizeof(uint16_t) <= kWorkAreaSize, "token 29 has no line");
static_assert(std::size(kTokens) <= ConfigDisplay::kMaxTokens);

/// The server types 1 to 4 have parameters that the others lack.
bool isPcServer() {
    return clpbGlob.srvtype_inst >= clp_srv_type{1} && clpbGlob.srvtype_inst <= clp_srv_type::mira;
}

}  // namespace

// Unlike the database display, this one makes a single request and does not retry without newer
// parameters; a failure goes straight into the reply.
int clpbp_exe_sqlfxsys() {
    uint8_t workArea[kWorkAreaSize] = {};
    // The work area receives the value of token 93 in the clear, although the report masks it. The
    // guard wipes the area on every return, also when the reply fails, and is declared after the
    // area so that it runs while the area still exists.
    ScopeGuard forgetSecret([&] { wipe(workArea); });
    ConfigDisplay display(kTokens, kLines, workArea);
    // Skipping has to come before the request, since it shortens both the list that is sent and
    // the lines that are printed.
    if (isOlderServer()) display.skip({94, 95, 93, 90, 92, 91});
    if (!isPcServer()) display.skip({61, 72, 45, 43, 7, 44});

    // This must precede printing not just for the values shown: the node type it brings decides
    // which lines appear at all.
    sqlfxsys(display.count(), display.entries(), &commandSqlca());
    if (int result = clp_send_cmdcb(); !reportFollows(result)) return result;

    Report report;
    report.title(kTitle);
    return display.print(report);
}
