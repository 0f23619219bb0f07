// Client and server introduce themselves: Identify, SignOn and their responses; and Ping.
#include "session/sign_on.h"

#include <cstdlib>

#include "common/text.h"
#include "messages/session.h"
#include "services/code_set.h"
#include "services/local_format.h"
#include "services/trace_settings.h"
#include "session/logged_steps.h"
#include "session/verb_builder.h"

namespace {

// Introduces client and server to each other and keeps the server's answers in the Session record.
// The calls go in pairs, cuIdentify with cuIdentifyResp and cuSignOn with cuSignOnResp, and each
// answer is read before the next verb is built, since both use the one verb buffer. A response
// function checks the fixed part before it stores anything, and asks verb.ok() again once the
// texts are copied. cuPing stands apart and keeps nothing in the record.
struct IdentifyRespVerb {
    static constexpr VerbType kType = VerbType::identifyResp;
    VerbHeader header;
    uint8_t kind;
    uint8_t codeSet;
    nfDate date;
    VarFieldDesc text1;
    VarFieldDesc text2;
    be16 version;
    be16 release;
    be16 level;
    be16 subLevel;
    Capabilities capabilities;
};
// The structs mirror the bytes of the verbs, so a field added, moved or padded changes what is
// sent or understood. The size checks catch a change of length, but not two fields of equal size
// that trade places.
static_assert(sizeof(IdentifyRespVerb) == 45);

enum class ClientClass : uint8_t { node = 0x66, administrator = 0x67 };

struct SignOnVerb {
    static constexpr VerbType kType = VerbType::signOn;
    VerbHeader header;
    ClientClass clientClass;
    VarFieldDesc platform;
    SignOnKind kind;
    SessionType sessionType;
    VarFieldDesc node;
    VarFieldDesc owner;
    uint8_t administratorFlag;
    VarFieldDesc administratorText;
    uint8_t administratorBytes[2];
    Capabilities capabilities;
};
static_assert(sizeof(SignOnVerb) == 42);

struct SignOnRespVerb {
    static constexpr VerbType kType = VerbType::signOnResp;
    VerbHeader header;
    VarFieldDesc serverName;
    uint8_t refusal;  ///< 0: signed on
    ServerSettings settings;
    be16 maxTxnObjects;
};
static_assert(sizeof(SignOnRespVerb) == 18);

// Bit numbers for Capabilities::set, which counts from the top bit: 0, 1, 3, 4 and 5 give 0x80 +
// 0x40 + 0x10 + 0x08 + 0x04, so the first byte gains 0xDC.
constexpr int clientCapabilityTable[] = {0, 1, 3, 4, 5};

const char* nameOf(SignOnKind kind) {
    // Switches on the number because the enumeration names only 2, 3 and 4, while this list knows
    // more kinds.
    switch (static_cast<int>(kind)) {
        case 2: return "VARN Open Registration";
        case 3: return "VARN Node Update Verifier";
        case 4: return "VARN Backup Client General";
        case 5: return "VARN Scheduled General";
        case 6: return "VARN Admin Console";
        case 7: return "VARN Admin General";
        case 8: return "VARN Admin Update Verifier";
        case 10: return "VARN Admin Mount";
        default: return "Unknown";
    }
}

/// Replaces one of the session's server texts. The agent's copy of a session has a place of
/// `agentSize` bytes for it. A field that is malformed or too long for that fails the reader.
int keepServerText(const Session& session, VerbReader& verb, VarFieldDesc field, char*& text,
                   size_t agentSize, Message<> noMemory) {
    // One byte more than the field for the terminator: a name of 8 bytes takes 9. The agent's
    // place is fixed, so a server name there has 17 bytes and holds at most 16 characters.
    size_t size = session.inAgent ? agentSize : field.length + 1;
    if (!session.inAgent) {
        // Drops the text of an earlier answer; in a zeroed record the pointer is null, which free
        // accepts.
        free(text);
        text = static_cast<char*>(malloc(size));
    }
    if (!text) {
        trNlsLogPrintf(tr::kSession, noMemory);
        return rc::kNoMemory;
    }
    // A bad field does not show in the return value. It only marks the reader, so the caller must
    // ask verb.ok() afterwards.
    verb.text(field, {text, size});
    return 0;
}

int keepServerTexts(Session& session, VerbReader& verb, const IdentifyRespVerb& reply) {
    int code = keepServerText(session, verb, reply.text1, session.serverText1,
                              kAgentServerText1Size, msg::kNoMemoryForServerText1);
    if (code == 0) {
        code = keepServerText(session, verb, reply.text2, session.serverText2,
                              kAgentServerText2Size, msg::kNoMemoryForServerText2);
    }
    // After a failure neither text remains, not even an old second one that was never reached, and
    // the null pointers keep a later free harmless. The agent's places did not come from malloc
    // here and must not be freed.
    if (code != 0 && !session.inAgent) {
        free(session.serverText1);
        free(session.serverText2);
        session.serverText1 = session.serverText2 = nullptr;
    }
    return code;
}

void traceCapabilities(const Capabilities& capabilities) {
    trPrintf(tr::kVerbInfo, "  capabilities: ");
    trPrintStr(capabilities.bits, DumpMode::hex);
    trPrint("\n");
}

// Reads the session and not the reply, so it must run after all fields are stored; the date shown
// includes any test shift.
void traceServer(const Session& session) {
    DateText now = localText(session.serverDate);
    const char* codeSet = session.serverCodeSet == kCodeSetAscii    ? "ASCII"
                          : session.serverCodeSet == kCodeSetEbcdic ? "EBCDIC"
                                                                    : "????";
    trPrintf(tr::kVerbInfo, "cuIdentifyResp: server '%s', '%s', kind %d, at %s %s\n",
             session.serverText1, session.serverText2, session.serverKind, now.date, now.time);
    trPrintf(tr::kVerbInfo, "  version %d.%d.%d.%d, code set %s\n", session.serverVersion,
             session.serverRelease, session.serverLevel, session.serverSubLevel, codeSet);
    traceCapabilities(session.serverCapabilities);
}

void traceSettings(const Session& session, int refusal) {
    auto yesOrNo = [](int value) { return value == 1 ? "Yes" : "No"; };
    // Covers two settings with the same numbering: 1 is Yes, 2 is No and the rest is CD, where the
    // client decides.
    auto choice = [](int value) { return value == 1 ? "Yes" : value == 2 ? "No" : "CD"; };
    const ServerSettings& settings = session.serverSettings;
    trPrintf(tr::kVerbInfo, "cuSignOnResp: authentication %s, registration %s, compression %s\n",
             settings.authentication == Authentication::none ? "Off" : "On",
             settings.registration == 1 ? "Open" : "Closed",
             choice(static_cast<int>(settings.compression)));
    trPrintf(tr::kVerbInfo, "  switches %s, %s, %s\n", yesOrNo(settings.switches[0]),
             yesOrNo(settings.switches[1]), yesOrNo(settings.switches[2]));
    trPrintf(tr::kVerbInfo, "  choice %s, at most %d objects in a transaction\n",
             choice(settings.choice), session.maxTxnObjects);
    trPrintf(tr::kVerbInfo, "  server '%s', result %d\n", session.serverName, refusal);
}

}  // namespace

int cuIdentify(Session& session) { return sendBareVerb(session, VerbType::identify); }

int cuIdentifyResp(Session& session) {
    VerbReader verb(session);
    if (int code = logFailure(verb.receive(), msg::kIdentifyRespUnread)) return code;
    auto reply = verb.fixed<IdentifyRespVerb>();
    if (!verb.ok()) return rejectVerb(verb, msg::kIdentifyRespExpected);

    session.serverKind = reply.kind;
    session.serverCodeSet = reply.codeSet;
    session.serverDate = reply.date;
    const TestSetting& bumpDays = trTestVec[tr::kBumpDays];
    // A test setting can move the server's date by a number of days; without it the date stays as
    // received.
    if (bumpDays.on) dateIncr(reply.date, bumpDays.value, session.serverDate);

    // If this fails, kind, code set and date are already new, while version and capabilities still
    // hold their former values.
    if (int code = keepServerTexts(session, verb, reply)) return code;
    if (!verb.ok()) return rejectVerb(verb, msg::kIdentifyRespExpected);

    session.serverVersion = reply.version;
    session.serverRelease = reply.release;
    session.serverLevel = reply.level;
    session.serverSubLevel = reply.subLevel;
    session.serverCapabilities = reply.capabilities;
    if (tracing(tr::kVerbInfo)) traceServer(session);
    return 0;
}

int cuSignOn(Session& session) {
    // Whatever is not an administrator session signs on as a node.
    bool isNode = session.sessionType != SessionType::administrator;
    const char* platform = textOrEmpty(session.platform);
    const char* node = textOrEmpty(session.nodeName);
    const char* owner = textOrEmpty(session.owner);

    VerbBuilder<SignOnVerb> verb(session);
    verb->clientClass = isNode ? ClientClass::node : ClientClass::administrator;
    verb->platform = verb.addText(platform);
    verb->kind = session.signOnKind;
    verb->sessionType = session.sessionType;
    // The node name goes out in upper case, the owner as given; the trace below shows the node as
    // the caller wrote it.
    verb->node = verb.addUpperText(node);
    verb->owner = verb.addText(owner);
    verb->administratorFlag = session.signOnFlag;
    verb->administratorText = verb.addText(textOrEmpty(session.signOnText));
    copyBytes(verb->administratorBytes, session.signOnBytes);
    for (int capability : clientCapabilityTable) verb->capabilities.set(capability);

    if (tracing(tr::kVerbInfo)) {
        trPrintf(tr::kVerbInfo, "cuSignOn: %s, node '%s', platform '%s', %s session, owner '%s'\n",
                 nameOf(session.signOnKind), node, platform, isNode ? "Node" : "Admin", owner);
        traceCapabilities(verb->capabilities);
    }
    return logFailure(verb.send(), msg::kSignOnUnsent);
}

int cuSignOnResp(Session& session) {
    VerbReader verb(session);
    if (int code = logFailure(verb.receive(), msg::kSignOnRespUnread)) return code;
    auto reply = verb.fixed<SignOnRespVerb>();
    if (!verb.ok()) return rejectVerb(verb, msg::kSignOnRespExpected);

    // Name and settings are kept even when the server refuses, so that the trace can show them
    // with the refusal.
    if (int code = keepServerText(session, verb, reply.serverName, session.serverName,
                                  kAgentServerNameSize, msg::kNoMemoryForServerName)) {
        return code;
    }
    if (!verb.ok()) return rejectVerb(verb, msg::kSignOnRespExpected);

    session.serverSettings = reply.settings;
    session.maxTxnObjects = reply.maxTxnObjects;
    memset(session.signOnWords, 0, sizeof session.signOnWords);
    if (tracing(tr::kVerbInfo)) traceSettings(session, reply.refusal);
    if (reply.refusal == 0) return 0;
    // The server's reason is added to the base code of 50: a refusal of 3 returns 53.
    return logFailure(rc::kSignOnRefused + reply.refusal, msg::kSignOnRefused);
}

int cuPing(Session& session) {
    if (int code = sendBareVerb(session, VerbType::ping)) return code;
    VerbReader verb(session);
    if (int code = verb.receive()) return code;
    // Only a Ping counts as an answer; another verb is rejected even though it proves that the
    // server is there.
    return verb.type() == VerbType::ping ? 0 : rejectVerb(verb, msg::kPingExpected);
}
