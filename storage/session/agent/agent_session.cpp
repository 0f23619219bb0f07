// The session operations as requests to the agent. What comes back is checked like any peer's word.
#include "session/agent/agent_session.h"

#include <climits>

#include "common/scope_guard.h"
#include "common/text.h"
#include "services/return_codes.h"
#include "services/trace_settings.h"
#include "session/agent/agent_process.h"

namespace {

// Checked copies of the texts that come back. Unlike the segment they never go away.
char owner[sizeof CallerTexts::owner];
ServerTexts serverTexts;

void traceEntry(const char* operation, const Session& session) {
    trPrintf(tr::kSession, "TCASess entry to %s(), session state is %d.\n", operation,
             static_cast<int>(session.state));
}

int agentDied() {
    trLogPrintf(tr::kTrusted, "TCA died unexpectedly.\n");
    return rc::kAgentEnded;
}

int verbTooLarge() {
    trPrintf(tr::kTrusted | tr::kGeneral,
             "Verb in private buffer too large to use small buffer.\n");
    return rc::kSystemError;
}

// False when the agent has ended. Unless it answers, the result stays the one given here.
bool send(TcaRequest request, int result = rc::kAgentEnded) {
    if (shrMemP->trace.traceSeq != trUpdateSeqNum) SetTraceStuff(*shrMemP);
    shrMemP->request = request;
    shrMemP->result = result;
    return takeTurns();
}

int takeResult(Session& session) {
    SessionState state = shrMemP->session.state;
    bool known = state <= SessionState::sTransErr;
    session.state = known ? state : SessionState::sTransErr;
    session.errorFlag = shrMemP->session.errorFlag != 0;
    return known ? shrMemP->result.get() : rc::kProtocolViolation;
}

int request(Session& session, TcaRequest code) {
    return send(code) ? takeResult(session) : agentDied();
}

void forgetKey(Session& session) {
    session.authenticated = false;
    wipe(session.sessionKey);
}

void CleanUpShrMem(Session& session) {
    removeAgent();
    forgetKey(session);
    session.state = SessionState::sUninit;
    session.verbBuffer = nullptr;
    session.serverText1 = session.serverText2 = session.serverName = nullptr;
}

bool collectTexts(const Session& session, CallerTexts& texts) {
    auto put = [](std::span<char> slot, const char* text) {
        return copyText(slot, textOrEmpty(text));
    };
    return put(texts.serverAddress, session.serverAddress) &&
           put(texts.nodeName, session.nodeName) && put(texts.owner, session.owner) &&
           put(texts.platform, session.platform) && put(texts.signOnText, session.signOnText);
}

// False when one of the server's texts does not end within its slot.
bool takeServerDescription(Session& session) {
    SessionImage& image = shrMemP->session;
    session.serverKind = image.serverKind;
    session.serverCodeSet = image.serverCodeSet;
    session.serverDate = image.serverDate;
    session.serverVersion = image.serverVersion;
    session.serverRelease = image.serverRelease;
    session.serverLevel = image.serverLevel;
    session.serverSubLevel = image.serverSubLevel;
    session.serverCapabilities = image.serverCapabilities;
    session.serverSettings = image.serverSettings;
    session.maxTxnObjects = image.maxTxnObjects;
    session.authDate = image.authDate;
    session.authenticated = image.authenticated != 0;
    session.sessionKey = image.sessionKey;

    serverTexts = shrMemP->server;
    session.serverText1 = serverTexts.text1;
    session.serverText2 = serverTexts.text2;
    session.serverName = serverTexts.name;
    bool sound = isTerminated(serverTexts.text1) && isTerminated(serverTexts.text2) &&
                 isTerminated(serverTexts.name);
    if (!sound) serverTexts = {};
    return sound;
}

bool sendPassword(const Session& session) {
    wipe(shrMemP->password);
    int answer = session.verifierCallback ? session.verifierCallback(shrMemP->password) : 0;
    bool alive = send(TcaRequest::password, answer);
    wipe(shrMemP->password);
    return alive;
}

}  // namespace

int TcaSessInit(Session& session) {
    traceEntry("sessInit", session);
    if (session.state != SessionState::sUninit && session.state != SessionState::sTransErr) {
        return rc::kProtocolViolation;
    }
    char program[PATH_MAX];
    if (int result = GetProgramPath(program)) return result;
    CallerTexts texts{};
    if (!collectTexts(session, texts)) return rc::kInvalidArgument;

    ScopeGuard leaveNothing([&] { CleanUpShrMem(session); });
    if (int result = prepareSegment()) return result;
    describeSession(session, texts, *shrMemP);
    if (int result = startAgent(program)) return result;
    if (int result = request(session, TcaRequest::initialise)) return result;
    if (!copyText(owner, fieldText(shrMemP->caller.owner))) return rc::kProtocolViolation;
    leaveNothing.dismiss();

    session.commIndex = shrMemP->session.commIndex;
    session.owner = owner;
    session.verbBuffer = shrMemP->largeVerb;
    return rc::kOk;
}

int TcaSessOpen(Session& session) {
    traceEntry("sessOpen", session);
    if (!isAgentRunning()) return rc::kAgentEnded;
    shrMemP->session.signOnKind = session.signOnKind;
    if (!send(TcaRequest::open)) return agentDied();
    if (shrMemP->result == rc::kAgentWantsPassword && !sendPassword(session)) return agentDied();

    bool sound = takeServerDescription(session);
    int result = takeResult(session);
    return sound ? result : rc::kProtocolViolation;
}

int TcaSessSendVerb(Session& session, Bytes buffer) {
    if (!isAgentRunning()) return rc::kAgentEnded;
    Bytes verb = verbIn(buffer);
    if (verb.empty()) return rc::kInvalidArgument;

    bool small = verb.data() != shrMemP->largeVerb;
    if (small && verb.size() > sizeof shrMemP->smallVerb) return verbTooLarge();
    if (small) copyBytes(shrMemP->smallVerb, verb);
    shrMemP->smallBuffer = small;
    return request(session, TcaRequest::sendVerb);
}

int TcaSessSendVerbParts(Session& session, Bytes head, Bytes tail) {
    if (!isAgentRunning()) return rc::kAgentEnded;
    MutableBytes verb = shrMemP->largeVerb;
    static_assert(sizeof shrMemP->largeVerb == kVerbBufferSize);  // a whole verb fits
    if (!formVerb(head, tail)) return rc::kInvalidArgument;
    if (head.data() != verb.data()) memmove(verb.data(), head.data(), head.size());
    copyBytes(verb.subspan(head.size()), tail);
    return TcaSessSendVerb(session, verb);
}

int TcaSessRecvVerb(Session& session, MutableBytes buffer) {
    if (!isAgentRunning()) return rc::kAgentEnded;
    bool small = buffer.data() != shrMemP->largeVerb;
    shrMemP->smallBuffer = small;
    if (int result = request(session, TcaRequest::receiveVerb)) return result;

    if (small) {
        size_t length = headerOf(shrMemP->smallVerb).length;
        if (length > sizeof shrMemP->smallVerb || length > buffer.size()) return verbTooLarge();
        if (length < sizeof(VerbHeader)) return rc::kProtocolViolation;
        copyBytes(buffer, {shrMemP->smallVerb, length});
    }
    return verbIn(buffer).empty() ? rc::kProtocolViolation : rc::kOk;
}

int TcaSessClose(Session& session) {
    traceEntry("sessClose", session);
    forgetKey(session);
    if (isAgentRunning()) return request(session, TcaRequest::close);

    session.state = SessionState::sInit;
    session.errorFlag = true;
    if (shrMemP) shrMemP->result = rc::kOk;
    return rc::kOk;
}

int TcaSessTerminate(Session& session) {
    traceEntry("sessTerminate", session);
    if (!isAgentRunning()) {
        CleanUpShrMem(session);
        session.errorFlag = false;
        return rc::kOk;
    }

    // The agent ends in any case; only the result tells whether it had answered.
    send(TcaRequest::terminate);
    awaitAgentEnd();
    int result = takeResult(session);
    SessionState state = session.state;
    CleanUpShrMem(session);
    if (result == rc::kAgentEnded) return agentDied();
    session.state = state;
    trPrintf(tr::kTrusted, "TCA has terminated.\n");
    return result;
}

int TcaSessRegisterPswd(Session& session, const char* password) {
    if (!isAgentRunning()) return rc::kAgentEnded;
    ScopeGuard forget([] { wipe(shrMemP->password); });
    if (!copyText(shrMemP->password, password)) return rc::kBadPasswordLength;
    return request(session, TcaRequest::registerPassword);
}
