// The calls that begin and end a session and change its password.
#include <unistd.h>

#include "api/call_order.h"
#include "api/configuration.h"
#include "api/heap.h"
#include "api/session_control.h"
#include "common/text.h"
#include "services/options.h"
#include "services/trace.h"
#include "services/trace_settings.h"
#include "services/words.h"

namespace {

struct InitArguments {
    ApiVersion version;
    const char* node;
    const char* owner;
    const char* password;
    const char* platform;
    const char* configFile;
    const char* optionString;
};

bool isGiven(const char* text) { return text && *text; }

int readOptions(ApiSessData& data, const InitArguments& given) {
    if (int code = readUserOptions()) return code;
    if (isGiven(given.configFile)) {
        data.configFile = strdup(given.configFile);
        if (!data.configFile) return VRN_RC_NO_MEMORY;
        if (int code = readConfigFile(data.configFile)) return code;
    }
    if (isGiven(given.optionString)) {
        data.optionStringFlags = allocate<OptionStringFlags>();
        if (!data.optionStringFlags) return VRN_RC_NO_MEMORY;
        if (int code = readOptionString(given.optionString, *data.optionStringFlags)) return code;
    }
    return readSystemOptions();
}

// A name that is too long is refused: cut short, it would be somebody else's.
int takeIdentity(ApiSessData& data, const InitArguments& given) {
    if (options.passwordAccess == PasswordAccess::generate) {
        if (isGiven(given.owner)) return VRN_RC_OWNER_WITH_AGENT;
        if (isGiven(given.node)) return VRN_RC_NODE_WITH_AGENT;
    }
    if (isGiven(given.node)) {
        if (!copyText(options.nodeName, given.node)) return VRN_RC_BAD_ARGUMENT;
        StrUpper(options.nodeName);
        options.nodeFromUserFile = toggle::kOff;
    }
    if (given.owner && !copyText(data.owner, given.owner)) return VRN_RC_BAD_ARGUMENT;
    if (given.platform) {
        data.platform = strdup(given.platform);
        if (!data.platform) return VRN_RC_NO_MEMORY;
    }
    return VRN_RC_OK;
}

int configureAndSignOn(ApiSessData& data, const InitArguments& given) {
    if (given.password) {
        if (strlen(given.password) > VRN_MAX_PASSWORD) return VRN_RC_LONG_PASSWORD;
        if (int code = keepPassword(data, given.password)) return code;
    }
    data.session = allocate<Session>();
    if (!data.session) return VRN_RC_NO_MEMORY;

    trReset();
    if (int code = readEnvironment()) return code;
    if (int code = openMessages()) return code;
    if (int code = readOptions(data, given)) return code;
    if (int code = takeIdentity(data, given)) return code;
    trPrintf(tr::kApi, "caller's ver/rel/lev = %d/%d/%d  library's ver/rel/lev = %d/%d/%d\n",
             given.version.version, given.version.release, given.version.level, VRN_API_VERSION,
             VRN_API_RELEASE, VRN_API_LEVEL);
    return StartSession(data);
}

int loadFromServer(ApiSessData& data) {
    trPrintf(tr::kApi, "StartSession done. useTrustedAgent = %s\n",
             data.session->useAgent ? "true" : "false");
    if (int code = GetMyFSTable(data)) return code;
    if (int code = loadPolicy(data)) return code;
    data.initialised = true;
    return VRN_RC_OK;
}

int QEXChecks() { return getuid() == 0 ? VRN_RC_OK : VRN_RC_NOT_PERMITTED; }

int changePassword(ApiSessData& data, const char* oldPassword, const char* newPassword) {
    if (!isGiven(oldPassword)) return VRN_RC_NO_OLD_PASSWORD;
    if (!isGiven(newPassword)) return VRN_RC_NO_NEW_PASSWORD;
    if (strlen(oldPassword) > VRN_MAX_PASSWORD || strlen(newPassword) > VRN_MAX_PASSWORD) {
        return VRN_RC_LONG_PASSWORD;
    }
    if (int code = QEXChecks()) {
        trPrintf(tr::kApi, "vrnChangePW: QEXChecks rc = %d\n", code);
        return code;
    }
    if (int code = InitPWSession(data)) {
        trPrintf(tr::kApi, "vrnChangePW: InitPWSession rc = %d\n", code);
        return code;
    }
    int code = OpenPWSession(data, oldPassword, newPassword);
    if (code != VRN_RC_OK) trPrintf(tr::kApi, "vrnChangePW: OpenPWSession rc = %d\n", code);
    return code;
}

// Loads what a vrnInit that met an expired password could not.
int FinishInit(ApiSessData& data) {
    if (!data.fsTable) {
        if (int code = GetMyFSTable(data)) return code;
    }
    return data.initialised ? VRN_RC_OK : loadPolicy(data);
}

}  // namespace

int16_t vrnInit(uint32_t* handle, const ApiVersion* version, const char* node, const char* owner,
                const char* password, const char* platform, const char* configFile,
                const char* optionString) {
    if (!handle || !version) return VRN_RC_BAD_ARGUMENT;
    ApiAnchor* anchor = nullptr;
    if (int code = anCreateAnchor(anchor)) return code;
    *handle = anchor->handle;

    int code = configureAndSignOn(
        *anchor->data, {*version, node, owner, password, platform, configFile, optionString});
    if (code == VRN_RC_PASSWORD_EXPIRED) return code;  // the handle stays, for vrnChangePW
    if (code == VRN_RC_OK) code = loadFromServer(*anchor->data);
    if (code != VRN_RC_OK) ApiCleanUp(anchor->handle);
    return code;
}

int16_t vrnTerminate(uint32_t handle) {
    ApiAnchor* anchor = nullptr;
    if (int code = enterCall(handle, Event::terminate, anchor)) return code;
    int code = ApiCleanUp(handle);
    trPrintf(tr::kApi, "vrnTerminate: completed. rc = %d\n", code);
    return code;
}

int16_t vrnChangePW(uint32_t handle, const char* oldPassword, const char* newPassword) {
    ApiAnchor* anchor = nullptr;
    if (int code = enterCall(handle, Event::changePw, anchor)) return code;
    if (int code = changePassword(*anchor->data, oldPassword, newPassword)) return code;
    if (int code = FinishInit(*anchor->data)) {
        vrnTerminate(handle);
        return code;
    }
    return anFinishStateMachine(anchor);
}
