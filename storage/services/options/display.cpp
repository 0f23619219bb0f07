// The listing of the effective options in the trace.
#include <initializer_list>

#include "messages/options.h"
#include "services/options.h"
#include "services/options/option_lists.h"
#include "services/trace.h"
#include "services/trace_settings.h"

namespace {

const char* yesNo(uint32_t value) { return value == toggle::kOn ? "Yes" : "No"; }
const char* textOr(const char* text, const char* absent) { return text ? text : absent; }

// The name of a setting whose values count from 1.
template <typename Setting>
const char* nameOf(BigEndian<Setting> setting, std::initializer_list<const char*> names,
                   const char* other) {
    uint32_t index = static_cast<uint32_t>(setting.get()) - 1;
    return index < names.size() ? names.begin()[index] : other;
}

const char* methodName(BigEndian<CommMethod> method) {
    return nameOf(method,
                  {"TCP/IP", "OTHER2", "OTHER3", "OTHER4", "OTHER5", "SNA LU6.2", "IPX/SPX",
                   "NETBIOS", "Named Pipe", "OTHER10"},
                  "INVALID");
}

int modeLetter(const LogRetention& retention) { return static_cast<int>(retention.mode.get()); }

void showList(Message<> heading, const DomainEntry* list) {
    if (!list) return;
    trNlsPrintf(tr::kAlways, heading);
    for (; list; list = list->next) trNlsPrintf(tr::kAlways, msg::kShowListEntry, list->name());
    trNlsPrintf(tr::kAlways, msg::kShowListEntry, " ");
}

}  // namespace

void poDisplay() {
    const Options& o = options;
    trNlsPrintf(tr::kAlways, msg::kShowServer, o.nodeName, o.defaultServer, o.migrateServer,
                o.serverName, o.tcpPort, o.tcpServerAddress, o.tcpBuffSize, o.tcpWindowSize);
    trNlsPrintf(tr::kAlways, msg::kShowNetworks, yesNo(o.tcpDebug), yesNo(o.commFlag),
                o.unusedShortName, o.unusedLongName, o.namedPipeName, o.netBiosName,
                o.netBiosServerName, o.netBiosBufferSize, o.netBiosTimeout, o.lanAdapter);
    trNlsPrintf(tr::kAlways, msg::kShowMethod, o.symbolicDestination, o.partnerLuName, o.tpName,
                o.cpicBufferSize, o.cpicModeName, o.txnByteLimit, methodName(o.commMethod),
                nameOf(o.replaceMode, {"Prompt", "Yes", "No", "All"}, "Unknown"),
                yesNo(o.followSymbolic), yesNo(o.subdirMode), o.auxiliary.name, o.auxiliary.program,
                o.auxiliary.size1, o.auxiliary.size2);
    trNlsPrintf(tr::kAlways, msg::kShowRetention, o.schedLogRetention.days,
                modeLetter(o.schedLogRetention), o.errorLogRetention.days,
                modeLetter(o.errorLogRetention));
    trNlsPrintf(tr::kAlways, msg::kShowClient, nameOf(o.verbosity, {"Verbose"}, "Quiet"),
                o.terminal.word1, o.terminal.byte, yesNo(o.terminal.flag), o.terminal.text1,
                o.terminal.word2, o.terminal.word3, yesNo(o.compression), o.installDir,
                o.repositoryPath, o.errorLogPath, o.dateFormat, o.timeFormat, o.numberFormat,
                textOr(o.dirMcName, "DEFAULT"));
    trNlsPrintf(tr::kAlways, msg::kShowCompressAlways, yesNo(o.compressAlways));
    showList(msg::kShowVirtualMounts, o.virtualMountList);
    trNlsPrintf(tr::kAlways, msg::kShowAccess,
                nameOf(o.passwordAccess, {"Prompt", "Generate"}, "Unknown"),
                textOr(o.inclExclFile, "None"), o.mailProg, o.errorProg, textOr(o.userList, "None"),
                textOr(o.groupList, "None"), yesNo(o.nodeFromUserFile), yesNo(o.virtualRootUser),
                o.defaultCommand, yesNo(o.tapePrompt));
    trNlsPrintf(tr::kAlways, msg::kShowSchedule, yesNo(o.slowIncremental), yesNo(o.scrollPrompt),
                o.scrollLines, o.maxCmdRetries, o.retryPeriod, o.querySchedPeriod, o.preScheduleCmd,
                o.postScheduleCmd, o.schedLogName,
                nameOf(o.schedMode, {"Polling", "Prompted"}, "???"), o.tcpClientPort,
                o.tcpClientAddress, o.traceMax);
    showList(msg::kShowDomain, o.domainList);
    trQuery();
}
