// Opening, restarting and ending the session of a handle, and the passwords that go with it.
#include "api/session_control.h"

#include <csignal>

#include "api/heap.h"
#include "api/transaction_state.h"
#include "common/text.h"
#include "services/options.h"
#include "services/trace.h"
#include "session/policy.h"
#include "session/sign_on.h"

namespace {

constexpr char kDefaultPlatform[] = "MORAVXT";

// What the two password callbacks hand to the sign-on.
char initPassword[kPasswordSize];
char curVerifier[kPasswordSize];

// The application's signal mask from before the first opening since vrnInit. Later openings find
// SIGCHLD unblocked by the library, not by the application.
sigset_t oldset;
bool oldsetKept = false;

bool changeChildSignal(int how, sigset_t* before = nullptr) {
    sigset_t child;
    sigemptyset(&child);
    sigaddset(&child, SIGCHLD);
    return sigprocmask(how, &child, before) == 0;
}

int InitGetVerifier(char* password) {
    copyText({password, kPasswordSize}, initPassword);
    return 0;
}

int GetVerifierPW(char* password) {
    copyText({password, kPasswordSize}, curVerifier);
    return 0;
}

void describeSession(ApiSessData& data, VerifierCallback callback, bool useAgent) {
    *data.session = {
        .serverAddress = options.tcpServerAddress,
        .serverPort = options.tcpPort,
        .sessionType = SessionType::node,
        .nodeName = options.nodeName,
        .owner = data.owner,
        .platform = data.platform ? data.platform : kDefaultPlatform,
        .signOnKind = SignOnKind::backupClient,
        .commMethod = options.commMethod,
        .signOnText = "",
        .verifierCallback = callback,
        .useAgent = useAgent,
    };
}

void endSession(ApiSessData& data) {
    Session& session = *data.session;
    if (session.state == SessionState::sTransErr) sessInit(session);  // the only way out of it
    if (session.state != SessionState::sUninit) sessClose(session);
    sessTerminate(session);
}

// The trusted agent may give the session an owner.
int initSession(ApiSessData& data) {
    if (int code = sessInit(*data.session)) {
        endSession(data);
        return code;
    }
    copyText(data.owner, data.session->owner);
    return VRN_RC_OK;
}

// The end of the trusted agent must be noticed even where the application blocks SIGCHLD.
void unblockChildSignal() {
    if (oldsetKept) {
        changeChildSignal(SIG_UNBLOCK);
    } else {
        oldsetKept = changeChildSignal(SIG_UNBLOCK, &oldset);
    }
}

// Signs on. A session that is there to change the password does that and closes again.
int apiTASessOpen(ApiSessData& data, std::string_view oldPassword = {},
                  std::string_view newPassword = {}) {
    Session& session = *data.session;
    unblockChildSignal();
    if (data.password) padText(initPassword, data.password, '\0');
    if (int code = sessOpen(session)) return code;
    if (session.signOnKind != SignOnKind::updateVerifier) return VRN_RC_OK;
    int code = cuUpdVerifier(session, oldPassword, newPassword);
    sessClose(session);
    return code;
}

int signOn(ApiSessData& data) {
    if (int code = initSession(data)) return code;
    int code = apiTASessOpen(data);
    if (code == VRN_RC_PASSWORD_EXPIRED) {
        sessClose(*data.session);
    } else if (code != VRN_RC_OK) {
        endSession(data);
    }
    return code;
}

}  // namespace

int keepPassword(ApiSessData& data, std::string_view password) {
    if (!data.password) data.password = static_cast<char*>(malloc(kPasswordSize));
    if (!data.password) return VRN_RC_NO_MEMORY;
    padText({data.password, kPasswordSize}, password, '\0');
    return VRN_RC_OK;
}

int StartSession(ApiSessData& data) {
    describeSession(data, InitGetVerifier, options.passwordAccess != PasswordAccess::prompt);
    return signOn(data);
}

int apiCheckSession(ApiSessData& data) {
    if (data.session->state == SessionState::sSignedOn) {
        if (cuPing(*data.session) == VRN_RC_OK) return VRN_RC_OK;
    } else if (!data.restartFailed) {
        return VRN_RC_UNEXPECTED;
    }
    trPrintf(tr::kApi, "apiCheckSession - restarting session\n");
    endSession(data);
    int code = signOn(data);
    data.restartFailed = code != VRN_RC_OK;
    return code;
}

int InitPWSession(ApiSessData& data) {
    if (data.session->state == SessionState::sSignedOn) {
        sessClose(*data.session);
        return VRN_RC_OK;
    }
    endSession(data);
    data.restartFailed = false;  // the change opens a session of its own
    data.owner[0] = '\0';
    release(data.platform);
    describeSession(data, GetVerifierPW, false);
    return initSession(data);
}

int OpenPWSession(ApiSessData& data, std::string_view oldPassword, std::string_view newPassword) {
    padText(curVerifier, oldPassword, '\0');
    data.session->signOnKind = SignOnKind::updateVerifier;
    if (int code = apiTASessOpen(data, oldPassword, newPassword)) return code;

    padText(curVerifier, newPassword, '\0');
    if (int code = keepPassword(data, newPassword)) return code;
    data.session->signOnKind = SignOnKind::backupClient;
    return apiTASessOpen(data);
}

int GetMyFSTable(ApiSessData& data) {
    if (!data.fsTable) data.fsTable = allocate<FsTable>();
    if (!data.fsTable) return VRN_RC_NO_MEMORY;
    return fsGetTable(*data.session, data.session->nodeName, *data.fsTable);
}

int loadPolicy(ApiSessData& data) {
    int code = psqSendQuery(*data.session);
    data.policyLoaded = code == VRN_RC_OK;
    return code;
}

int ApiCleanUp(uint32_t handle) {
    ApiAnchor* anchor = nullptr;
    if (int code = anFindAnchor(handle, anchor)) return code;
    apiEnd();
    if (anchor->data->session) endSession(*anchor->data);
    // Only SIGCHLD goes back: the rest of the mask is the application's, which it may have changed.
    if (oldsetKept && sigismember(&oldset, SIGCHLD) == 1) changeChildSignal(SIG_BLOCK);
    oldsetKept = false;
    wipe(initPassword);
    wipe(curVerifier);
    return anDeleteAnchor(handle);
}
