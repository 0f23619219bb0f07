// What the library says about itself and about the session.
#include "api/call_order.h"
#include "api/names.h"
#include "common/text.h"
#include "services/trace.h"
#include "session/policy.h"

namespace {

void reportSession(const Session& session, ApiSessionReport& report) {
    copyText(report.serverAddress, session.serverAddress);
    report.serverPort = session.serverPort;
    Date2VrnDate(report.serverDate, session.serverDate);
    copyText(report.serverText, textOrEmpty(session.serverText2));
    report.serverVersion = session.serverVersion;
    report.serverRelease = session.serverRelease;
    report.serverLevel = session.serverLevel;
    report.serverSubLevel = session.serverSubLevel;
    copyText(report.platform, session.platform);
    padText(report.separators, "//");
    report.compression = static_cast<uint8_t>(session.serverSettings.compression);
    copyBytes(report.serverSwitches, session.serverSettings.switches);
    report.maxTxnObjects = session.maxTxnObjects;
    copyText(report.node, session.nodeName);
}

void reportPolicy(const PolHdr& policy, ApiSessionReport& report) {
    copyText(report.policyDomain, policy.domainName);
    copyText(report.policySet, policy.policySetName);
    Date2VrnDate(report.policyActivated, policy.activationDate);
    copyText(report.defaultClass, policy.defaultClassName);
    report.policyValue2070 = policy.value2070;
    report.policyValue2080 = policy.value2080;
}

}  // namespace

void vrnQueryApiVersion(ApiVersion* version) {
    if (version) *version = {VRN_API_VERSION, VRN_API_RELEASE, VRN_API_LEVEL};
}

int16_t vrnQuerySessInfo(uint32_t handle, ApiSessionReport* report) {
    ApiAnchor* anchor = nullptr;
    if (int code = anFindAnchor(handle, anchor)) return code;
    if (int code = checkRecord(report)) return code;
    const ApiSessData& data = *anchor->data;
    if (!data.session) return VRN_RC_NO_SESSION;
    if (!data.policyLoaded) return VRN_RC_NO_POLICY;

    reportSession(*data.session, *report);
    copyText(report->owner, data.owner);
    copyText(report->configFile, textOrEmpty(data.configFile));
    report->noTrace = data.optionStringFlags && data.optionStringFlags->noTrace;
    reportPolicy(*psqGetPolHdr(), *report);
    trPrintf(tr::kApi, "vrnQuerySessInfo: completed\n");
    return VRN_RC_OK;
}
