// The session lives in the agent's own memory; the segment only ever gets a copy of it.
#include "requests.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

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

bool isCallerRoot() { return getuid() == 0; }

// Any other user signs on as the owner of that user's objects, whatever the segment says. Without
// an owner the node's password would open everybody's.
void nameOwner(std::span<char> owner) {
    if (isCallerRoot()) return;
    const passwd* user = getpwuid(getuid());
    if (!user || user->pw_name[0] == '\0' || !copyText(owner, user->pw_name)) {
        TextWriter(owner).format("user %u", getuid());
    }
}

bool areTerminated(const CallerTexts& texts) {
    return isTerminated(texts.serverAddress) && isTerminated(texts.nodeName) &&
           isTerminated(texts.owner) && isTerminated(texts.platform) &&
           isTerminated(texts.signOnText);
}

int initialise() {
    // A new session replaces whatever was open, also when it is refused.
    session.state = SessionState::sUninit;
    SessionImage image = shared->session;
    caller = shared->caller;
    if (!areTerminated(caller)) return rc::kInvalidArgument;
    nameOwner(caller.owner);
    copyText(shared->caller.owner, caller.owner);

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
    return sessInit(session);
}

// Only root's word is taken for a password: any other user may be playing the server.
int keep() {
    if (!isCallerRoot()) return rc::kNoAccess;
    if (keepPassword(session, password)) return rc::kOk;
    trLogPrintf(tr::kTrusted, "The trusted agent cannot keep the password, errno = %d.\n", errno);
    return rc::kIoError;
}

// Tries the kept password first. One that the library had to give is kept once it has proved right.
int openSession() {
    session.signOnKind = shared->session.signOnKind;
    if (session.state != SessionState::sInit) return sessOpen(session);  // which refuses
    if (findPassword(session, password)) {
        int result = sessOpen(session);
        if (result != rc::kAuthenticationFailed) return result;
        wipe(password);
    }
    int result = sessOpen(session);
    if (result == rc::kOk && session.authenticated) keep();
    return result;
}

int registerPassword() {
    if (session.state != SessionState::sSignedOn) return rc::kProtocolViolation;
    return takePassword() && password[0] != '\0' ? keep() : rc::kBadPasswordLength;
}

MutableBytes sharedVerbBuffer() {
    return shared->smallBuffer ? MutableBytes(shared->smallVerb) : MutableBytes(shared->largeVerb);
}

// A verb for the large buffer goes straight there. The header of a verb that the small buffer cuts
// short tells the library so.
int receiveVerb() {
    if (!shared->smallBuffer) return sessRecvVerb(session, shared->largeVerb);
    int result = sessRecvVerb(session, verbBuffer);
    if (result == rc::kOk) copyBytes(shared->smallVerb, verbIn(verbBuffer));
    return result;
}

// The agent goes by its own copy of the header; the rest leaves from the segment. So nothing of a
// verb that carries passwords stays behind here.
int sendVerb() {
    Bytes verb = verbIn(sharedVerbBuffer());
    MutableBytes header(verbBuffer, copyBytes({verbBuffer, sizeof(VerbHeader)}, verb));
    return sessSendVerbParts(session, header, verb.subspan(header.size()));
}

int perform(TcaRequest request) {
    switch (request) {
        case TcaRequest::initialise: return initialise();
        case TcaRequest::open: return openSession();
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
