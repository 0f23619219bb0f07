// A session's life on its communication method: binding, signing on, framing verbs and closing.
#include "session/direct_session.h"

#include <algorithm>
#include <cstdlib>

#include "common/scope_guard.h"
#include "common/text.h"
#include "messages/session.h"
#include "services/trace_timing.h"
#include "session/logged_steps.h"
#include "session/sign_on.h"
#include "session/tcp.h"
#include "session/transitions.h"
#include "session/verb_builder.h"

namespace {

// One communication method as a row of functions. The fields must keep this order, since commFunc
// fills them by position.
struct CommMethodRow {
    CommMethod method;
    int (*init)(Session&);
    int (*open)(Session&);
    int (*read)(Session&, MutableBytes);
    int (*write)(Session&, Bytes);
    int (*flush)(Session&);
    int (*close)(Session&);
    int (*end)(Session&);
};

constexpr CommMethodRow commFunc[] = {
    {CommMethod::tcpIp, TcpInit, TcpOpen, TcpRead, TcpWrite, TcpFlush, TcpClose, TcpEnd},
};

/// What the password callback returns when its user gives up. Lower values carry a return code.
constexpr int kCallbackCancelled = -1;

// Valid only once bindMethod has set `commIndex`; the index is not checked here.
const CommMethodRow& methodOf(const Session& session) { return commFunc[session.commIndex]; }

bool bindMethod(Session& session) {
    for (size_t index = 0; index < std::size(commFunc); ++index) {
        if (commFunc[index].method != session.commMethod) continue;
        session.commIndex = index;
        return true;
    }
    return false;
}

/// Logs a failure of the communication method and marks the session with it.
int methodResult(Session& session, int code, Message<int> failure) {
    // The flag makes directSessClose skip its sign-off, which a broken connection could not carry.
    if (logFailure(code, failure) != 0) session.errorFlag = true;
    return code;
}

int closeWith(Session& session, int code) {
    sessClose(session);
    return code;
}

/// Drops what belongs to one sign-on only.
void forgetSignOn(Session& session) {
    session.authenticated = false;
    wipe(session.sessionKey);
    // In the agent the three texts are left alone. Elsewhere they are freed and nulled, which
    // matters because closing and terminating both come through here and would otherwise free them
    // twice.
    if (session.inAgent) return;
    for (char** text : {&session.serverText1, &session.serverText2, &session.serverName}) {
        free(*text);
        *text = nullptr;
    }
}

/// VerUpd carries passwords, and a guessed password can be tested against a SignOnAuth.
bool isSecret(VerbType type) { return type == VerbType::verUpd || type == VerbType::signOnAuth; }

void takeSample(InstrSample sample) {
    if (tracing(tr::kInstrClient)) trPrintInstr(sample);
}

void traceVerb(const char* direction, VerbHeader header) {
    if (!tracing(tr::kSessVerb)) return;
    trPrintf(tr::kSessVerb, "%s verb: length %d, code %d, %s\n", direction, header.length.get(),
             static_cast<int>(header.type), SessVerbType(header.type));
}

// Runs the sign-on exchange in order and stops at the first failure. A failed sign-on response
// also sets the error flag, so that closing sends no sign-off.
int introduce(Session& session) {
    if (int code = logFailure(cuIdentify(session), msg::kOpenIdentifyFailed)) return code;
    if (int code = logFailure(cuIdentifyResp(session), msg::kOpenIdentifyRespFailed)) return code;
    if (int code = logFailure(cuSignOn(session), msg::kOpenSignOnFailed)) return code;
    int code = logFailure(cuSignOnResp(session), msg::kOpenSignOnRespFailed);
    if (code != 0) session.errorFlag = true;
    return code;
}

/// A failure closes the session, unless it is the password callback's.
int provePassword(Session& session) {
    char password[kMaxPasswordLength + 1] = {};
    // Wipes the password on every way out, including the early returns below.
    ScopeGuard forget([&] { wipe(password); });
    // Without a callback the password stays empty and goes to Authenticate like that. From a
    // callback, -1 means cancelled, another negative value is a negated return code (-53 returns
    // 53), and zero or more goes on to authentication.
    int answer = session.verifierCallback ? session.verifierCallback(password) : 0;
    if (answer < 0) return answer == kCallbackCancelled ? rc::kPasswordCancelled : -answer;

    int code = Authenticate(session, fieldText(password));
    return logFailure(code, msg::kOpenAuthenticationFailed) ? closeWith(session, code) : 0;
}

// Both accepted modes end by fetching the server's result, so a session that needs no password can
// still fail here. Another mode counts as a protocol violation and closes the session.
int authenticateAsAsked(Session& session) {
    Authentication asked = session.serverSettings.authentication;
    if (asked == Authentication::des) {
        if (int code = provePassword(session)) return code;
    } else if (asked != Authentication::none) {
        trNlsLogPrintf(tr::kSession, msg::kUnknownAuthentication, static_cast<int>(asked));
        return closeWith(session, rc::kProtocolViolation);
    }
    int code = cuGetAuthResult(session);
    return logFailure(code, msg::kOpenAuthResultFailed) ? closeWith(session, code) : 0;
}

// Reads the header first, since it tells how much follows. The start of a data verb's body goes to
// `data` and the rest to its usual place in `buffer`, leaving a gap between. With a 4-byte header,
// a length of 104 and room for 60 bytes in `data`, 60 go to `data` and 40 to `buffer` from offset
// 64.
int readFrame(Session& session, MutableBytes buffer, MutableBytes data, size_t& taken) {
    VerbHeader header{};
    int code = methodOf(session).read(session, mutableBytesOf(header));
    copyBytes(buffer, bytesOf(header));
    size_t length = header.length;
    // A length below the header's own size would put the start of the body past its end, and one
    // above the buffer's size would let the reads below write outside it.
    if (code == 0 &&
        (length < sizeof header || length > std::min(buffer.size(), kVerbBufferSize))) {
        trPrintf(tr::kSession, "A verb of %zu bytes cannot be received.\n", length);
        code = rc::kCommFailure;
    }
    if (code != 0) return methodResult(session, code, msg::kVerbHeaderUnread);

    // The mark covers just the reading of the body. It is cleared before the result is looked at,
    // so a failed read does not leave it set.
    session.secret = isSecret(header.type);
    MutableBytes body = buffer.first(length).subspan(sizeof header);
    taken = header.type == VerbType::data ? std::min(data.size(), body.size()) : 0;
    if (taken > 0) code = methodOf(session).read(session, data.first(taken));
    if (code == 0) code = methodOf(session).read(session, body.subspan(taken));
    session.secret = false;
    return methodResult(session, code, msg::kVerbBodyUnread);
}

}  // namespace

int directSessInit(Session& session) {
    if (!transitionAllowed(session, SessionEvent::init)) return rc::kProtocolViolation;
    if (!bindMethod(session)) {
        trNlsLogPrintf(tr::kSession, msg::kNoCommMethod);
        trNlsLogPrintf(tr::kSession, msg::kCommMethodNumber, static_cast<int>(session.commMethod));
        return rc::kNoCommMethod;
    }
    if (int code = methodResult(session, methodOf(session).init(session), msg::kCommInitFailed)) {
        return code;
    }
    session.errorFlag = false;
    forgetSignOn(session);
    // The transition comes before the allocation, so that sessTerminate can undo the whole step
    // when memory runs out: the method is ended only from sInit.
    makeTransition(session, SessionEvent::init);

    // A session that comes out of its error state still has its buffer.
    if (session.inAgent || session.verbBuffer) return 0;
    session.verbBuffer = static_cast<uint8_t*>(calloc(1, kVerbBufferSize));
    if (session.verbBuffer) return 0;
    trNlsLogPrintf(tr::kSession, msg::kNoVerbBuffer);
    sessTerminate(session);
    return rc::kNoMemory;
}

int directSessOpen(Session& session) {
    if (!transitionAllowed(session, SessionEvent::open)) return rc::kProtocolViolation;
    // The state has not moved to opened yet, so closing after this failure neither signs off nor
    // calls the method's own close.
    if (int code = logFailure(methodOf(session).open(session), msg::kCommOpenFailed)) {
        return closeWith(session, code);
    }
    makeTransition(session, SessionEvent::open);

    if (int code = introduce(session)) return closeWith(session, code);
    if (session.signOnKind != SignOnKind::openRegistration) {
        // authenticateAsAsked does its own closing, so its code is passed on as it is. A cancelled
        // password leaves the session opened but not signed on.
        if (int code = authenticateAsAsked(session)) return code;
    }
    makeTransition(session, SessionEvent::signedOn);
    session.errorFlag = false;
    return 0;
}

int directSessRecvVerb(Session& session, MutableBytes buffer) {
    size_t taken = 0;
    return directSessRecvVerbInto(session, buffer, {}, taken);
}

int directSessRecvVerbInto(Session& session, MutableBytes buffer, MutableBytes data,
                           size_t& taken) {
    // Set before the state check, so that the caller finds zero even when the call is refused.
    taken = 0;
    if (!transitionAllowed(session, SessionEvent::receive)) return rc::kProtocolViolation;
    takeSample(InstrSample::beforeReceive);
    int code = readFrame(session, buffer, data, taken);
    takeSample(InstrSample::afterReceive);
    if (code != 0) return closeWith(session, code);
    traceVerb("Received", headerOf(buffer));
    return 0;
}

int directSessSendVerb(Session& session, Bytes buffer) {
    Bytes verb = verbIn(buffer);
    return directSessSendVerbParts(session, verb, {});
}

int directSessSendVerbParts(Session& session, Bytes head, Bytes tail) {
    if (!transitionAllowed(session, SessionEvent::send)) return rc::kProtocolViolation;
    // Fails before anything is written, so the session stays open.
    if (!formVerb(head, tail)) return rc::kInvalidArgument;
    traceVerb("Sending", headerOf(head));

    // A secret leaves at once, so that it does not outstay its mark in the send buffer.
    session.secret = isSecret(headerOf(head).type);
    ScopeGuard unmark([&] { session.secret = false; });
    takeSample(InstrSample::beforeSend);
    int code = methodOf(session).write(session, head);
    if (code == 0 && !tail.empty()) code = methodOf(session).write(session, tail);
    if (code == 0 && session.secret) code = methodOf(session).flush(session);
    takeSample(InstrSample::afterSend);
    return methodResult(session, code, msg::kVerbUnsent) ? closeWith(session, code) : 0;
}

int directSessClose(Session& session) {
    if (!transitionAllowed(session, SessionEvent::close)) return rc::kProtocolViolation;
    forgetSignOn(session);

    // Taken before makeTransition changes the state, because both the sign-off and the method's
    // own close depend on it.
    bool connected =
        session.state == SessionState::sOpened || session.state == SessionState::sSignedOn;
    // The sign-off has to go out while the state still permits sending. Its result is ignored, as
    // the session closes either way.
    if (connected && !session.errorFlag) sendBareVerb(session, VerbType::signOff);
    makeTransition(session, SessionEvent::close);
    if (!connected) return 0;
    return methodResult(session, methodOf(session).close(session), msg::kCommCloseFailed);
}

int directSessTerminate(Session& session) {
    if (!transitionAllowed(session, SessionEvent::terminate)) return rc::kProtocolViolation;
    forgetSignOn(session);

    int code = 0;
    if (session.state == SessionState::sInit) {
        code = methodResult(session, methodOf(session).end(session), msg::kCommEndFailed);
    }
    // In the agent the buffer is not this session's to free, so just the pointer is dropped.
    // Elsewhere the null makes the next directSessInit allocate a new one.
    if (!session.inAgent) free(session.verbBuffer);
    session.verbBuffer = nullptr;
    makeTransition(session, SessionEvent::terminate);
    return code;
}
