// The defaults of the option record, and the form in which it travels.
#include "common/text.h"
#include "services/error_log.h"
#include "services/local_format.h"
#include "services/options.h"
#include "services/options/option_lists.h"

namespace {

constexpr LogRetention kKeepEverything = {.days = kKeepAllDays, .mode = RetentionMode::discard};

// Whatever is not named here is zero or empty.
constexpr OptionsImage kDefaults = {
    .commMethod = CommMethod::tcpIp,
    .verbosity = Verbosity::verbose,
    .namedPipeName = "\\PIPE\\VRNSERV",
    .netBiosName = "VARN",
    .netBiosServerName = "VARNSERV1",
    .netBiosBufferSize = 4096,
    .netBiosTimeout = 60,
    .passwordAccess = PasswordAccess::prompt,
    .replaceMode = ReplaceMode::prompt,
    .followSymbolic = toggle::kDeclined,
    .subdirMode = toggle::kDeclined,
    .tcpPort = 1500,
    .tcpWindowSize = 16384,
    .tcpBuffSize = 8192,
    .ipxSocket = {0x85, 0x22},
    .ipxBufferSize = 4096,
    .txnByteLimit = 1048576,
    .changingRetries = 4,
    .makeSparseFile = toggle::kOn,
    .logo = toggle::kOn,
    .defaultCommand = "LOOP",
    .virtualRootUser = toggle::kOn,
    .dotDirCheck = toggle::kOn,
    .matchAnyChar = gStrOSAnyMatch[0],
    .matchOneChar = gStrOSExactMatch[0],
    .tapePrompt = toggle::kOn,
    .cpicBufferSize = 15360,
    .auxiliary = {.size1 = 8192, .size2 = 8192},
    .schedLogRetention = kKeepEverything,
    .errorLogRetention = kKeepEverything,
    .maxCmdRetries = 2,
    .retryPeriod = 20,
    .querySchedPeriod = 12,
    .schedLogName = "vrnsched.log",
    .schedMode = SchedMode::polling,
    .tcpClientPort = 1501,
    .scrollLines = 20,
    .checkThresholds = 5,
    .reconcileInterval = 24,
    .maxThresholdProc = 3,
    .maxReconcileProc = 3,
    .minRecallDaemons = 3,
    .maxRecallDaemons = 20,
    .migFileExpiration = 7,
    .kernelMessages = toggle::kOn,
    .spareFlag = 1,
};

}  // namespace

void poSetDefaults() {
    logRetentionSettled = false;
    poFreeLists();
    Options fresh{kDefaults};
    copyText(fresh.installDir, options.installDir);
    copyText(fresh.repositoryPath, options.repositoryPath);
    copyText(fresh.errorLogDir, options.errorLogDir);
    copyText(fresh.errorLogPath, options.errorLogPath);
    options = fresh;
    nlDefaultFormats();
}

void poImage(OptionsImage& image) {
    image = options;
    image.inclExclListSlot = options.inclExclList != nullptr;
    image.domainListSlot = options.domainList != nullptr;
    image.virtualMountListSlot = options.virtualMountList != nullptr;
    image.autoMountListSlot = options.autoMountList != nullptr;
    image.groupListSlot = options.groupList != nullptr;
    image.userListSlot = options.userList != nullptr;
    image.inclExclFileSlot = options.inclExclFile != nullptr;
    image.archMcNameSlot = options.archMcName != nullptr;
    image.archMcSlot = options.archMc != nullptr;
    image.dirMcNameSlot = options.dirMcName != nullptr;
    image.dirMcSlot = options.dirMc != nullptr;
}
