// The session lives in the agent's own memory; the segment only ever gets a copy of it.
#include "requests.h"

#include <algorithm>

#include "client_link.h"
#include "common/text.h"
#include "password_file.h"
#include "services/return_codes.h"

namespace {

Session session;
CallerTexts caller;
ServerTexts server;
uint8_t verbBuffer[kVerbBufferSize];

// The password of the sign-on in progress; empty while the library is still to be asked.
char password[kMaxPasswordLength + 1];
TcaShrMemBlock* shared;

bool takePassword() { return copyText(password, fieldText(shared->password)); }

int supplyPassword(char* buffer) {
    if (password[0] == '\0') {
        reply(rc::kAgentWantsPassword);
        if (awaitRequest() != TcaRequest::password) return -rc::kProtocolViolation;
        if (int answer = shared->result; answer < 0) return std::max<int>(answer, INT16_MIN);
        if (!takePassword()) return -rc::kBadPasswordLength;
    }
    copyText({buffer, sizeof password}, password);
    return 0;
}

int initialise() {
    caller = shared->caller;
    SessionImage image = shared->session;
    for (std::span<char> text :
         std::initializer_list<std::span<char>>{caller.serverAddress, caller.nodeName, caller.owner,
                                                caller.platform, caller.signOnText}) {
        if (isTerminated(text)) continue;
        caller = {};
        return rc::kInvalidArgument;
    }
    options.tcpBuffSize = std::clamp<uint32_t>(shared->options.tcpBuffSize, 1, INT16_MAX);
    options.tcpWindowSize = shared->options.tcpWindowSize;
    options.tcpDebug = shared->options.tcpDebug;

    session.serverAddress = caller.serverAddress;
    session.serverPort = image.serverPort;
    session.sessionType = image.sessionType;
    session.nodeName = caller.nodeName;
    session.owner = caller.owner;
    session.platform = caller.platform;
    session.commMethod = image.commMethod;
    session.signOnFlag = image.signOnFlag;
    session.signOnText = caller.signOnText;
    copyBytes(session.signOnBytes, image.signOnBytes);
    session.verifierCallback = supplyPassword;
    session.useAgent = session.inAgent = true;
    session.serverText1 = server.text1;
    session.serverText2 = server.text2;
    session.serverName = server.name;
    session.verbBuffer = verbBuffer;

    // A new session replaces whatever was open.
    session.state = SessionState::sUninit;
    return sessInit(session);
}

// Tries the kept password first. One that the library had to give is kept once it has proved right.
int open() {
    session.signOnKind = shared->session.signOnKind;
    if (session.state != SessionState::sInit) return sessOpen(session);
    if (findPassword(session, password)) {
        int result = sessOpen(session);
        if (result != rc::kAuthenticationFailed) return result;
        wipe(password);
    }
    int result = sessOpen(session);
    if (result != rc::kOk || !session.authenticated) return result;
    if (!keepPassword(session, password))
        trLogPrintf(tr::kTrusted, "The password cannot be kept.\n");
    return result;
}

// Any local user can ask this, so the server must confirm the password in a sign-on of its own.
int registerPassword() {
    if (session.state != SessionState::sSignedOn) return rc::kProtocolViolation;
    if (!takePassword() || password[0] == '\0') return rc::kBadPasswordLength;

    Session probe = session;
    probe.state = SessionState::sUninit;
    probe.socketOpen = false;
    probe.signOnKind = SignOnKind::backupClient;
    int result = sessInit(probe);
    if (result == rc::kOk) result = sessOpen(probe);
    sessClose(probe);
    sessTerminate(probe);
    if (result != rc::kOk) return result;
    return keepPassword(session, password) ? rc::kOk : rc::kIoError;
}

MutableBytes sharedVerbBuffer() {
    return shared->smallBuffer ? MutableBytes(shared->smallVerb) : MutableBytes(shared->largeVerb);
}

// The header of a verb that the small buffer cuts short tells the library so.
int receiveVerb() {
    int result = sessRecvVerb(session, verbBuffer);
    if (result == rc::kOk) copyBytes(sharedVerbBuffer(), verbIn(verbBuffer));
    return result;
}

int sendVerb() {
    MutableBytes verb(verbBuffer, copyBytes(verbBuffer, verbIn(sharedVerbBuffer())));
    int result = sessSendVerb(session, verb);
    if (headerOf(verb).type == VerbType::verUpd) wipe(verb.data(), verb.size());
    return result;
}

int perform(TcaRequest request) {
    switch (request) {
        case TcaRequest::initialise: return initialise();
        case TcaRequest::open: return open();
        case TcaRequest::close: return sessClose(session);
        case TcaRequest::terminate: return sessTerminate(session);
        case TcaRequest::receiveVerb: return receiveVerb();
        case TcaRequest::sendVerb: return sendVerb();
        case TcaRequest::registerPassword: return registerPassword();
        default: return rc::kProtocolViolation;
    }
}

}  // namespace

int serve(TcaRequest request, TcaShrMemBlock& segment) {
    shared = &segment;
    int result = perform(request);
    wipe(password);
    writeSessionImage(session, segment.session);
    segment.server = server;
    return result;
}
