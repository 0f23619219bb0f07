// The option vocabulary: every keyword with its abbreviations, the files that accept it and the
// rule for its value.
#include "services/options/keywords.h"

#include "common/text.h"
#include "services/options/own_rules.h"
#include "services/return_codes.h"

using namespace rule;
using namespace source;

namespace {

constexpr ChoiceWord kMethods[] = {
    {"TCPIP", 3, CommMethod::tcpIp},          {"SNALU6.2", 3, CommMethod::snaLu62},
    {"IPXSPX", 3, CommMethod::ipxSpx},        {"NETBIOS", 4, CommMethod::netBios},
    {"NAMEDPIPES", 4, CommMethod::namedPipe}, {"OTHER2", 6, CommMethod::other2},
    {"OTHER3", 6, CommMethod::other3},        {"OTHER4", 6, CommMethod::other4},
    {"OTHER5", 6, CommMethod::other5},        {"OTHER10", 7, CommMethod::other10},
};
constexpr ChoiceWord kSchedModes[] = {
    {"POLLING", 2, SchedMode::polling},
    {"PROMPTED", 2, SchedMode::prompted},
};
constexpr ChoiceWord kPasswordAccesses[] = {
    {"PROMPT", 1, PasswordAccess::prompt},
    {"GENERATE", 1, PasswordAccess::generate},
};

int skipValue(OptionValue&) { return rc::kOk; }

// For the keywords of other clients that share the option files with this library.
constexpr ValueRule kNoEffect = own<skipValue>;

constexpr unsigned kEither = kSystem | kUser;
constexpr bool kWait = true;
constexpr Options& o = options;

// The first row that a word abbreviates decides, so the order matters: "INC" is INCLUDE, and
// INCLEXCL takes "I" or at least "INCLE".
// clang-format off
constexpr Keyword kKeywords[] = {
    // keyword,          shortest, files,     value
    {"TRACEFLAGS",              7, kUser,     own<readTraceFlags>},
    {"TFLAGS",                  2, kUser,     own<readTraceFlags>},
    {"TESTFLAGS",               2, kAny,      own<readTestFlags>},
    {"TRACEFILE",               7, kUser,     own<readTraceFile>},
    {"COMMMETHOD",              4, kSystem,   choice(o.commMethod, kMethods)},
    {"TCPPORT",                 4, kSystem,   number(o.tcpPort, 1000, 32767)},
    {"TCPBUFFSIZE",             4, kSystem,   own<readTcpBuffSize>},
    {"TCPWINDOWSIZE",           4, kSystem,   number(o.tcpWindowSize, 1, 24, kKilobytes)},
    {"TCPDEBUG",                4, kAny,      yesOrNo(o.tcpDebug)},
    {"TCPSERVERADDRESS",        4, kSystem,   text(o.tcpServerAddress, kUpper)},
    {"IPXSERVERADDRESS",        4, kSystem,   hexBytes(o.ipxServerAddress)},
    {"IPXSOCKET",               5, kSystem,   hexBytes(o.ipxSocket)},
    {"IPXBUFFERSIZE",           4, kSystem,   number(o.ipxBufferSize, 1, 16, kKilobytes)},
    {"SYMBOLICDESTINATION",     3, kSystem,   text(o.symbolicDestination, kPadded)},
    {"PARTNERLUNAME",           3, kSystem,   text(o.partnerLuName, kQuoted)},
    {"TPNAME",                  2, kSystem,   text(o.tpName)},
    {"CPICBUFFERSIZE",          2, kSystem,   number(o.cpicBufferSize, 1, 31, kKilobytes)},
    {"CPICMODENAME",            6, kSystem,   text(o.cpicModeName, kUpper)},
    {"AUXNAME",                 4, kSystem,   text(o.auxiliary.name, kQuoted)},
    {"AUXPROGRAM",              4, kSystem,   text(o.auxiliary.program)},
    {"AUXFIRSTSIZE",            4, kSystem,   number(o.auxiliary.size1, 271, 32767, kDigits)},
    {"AUXSECONDSIZE",           4, kSystem,   number(o.auxiliary.size2, 271, 32767, kDigits)},
    {"SCHEDLOGRETENTION",       9, kSystem,   own<readSchedLogRetention>},
    {"ERRORLOGRETENTION",       9, kUser,     own<readErrorLogRetention>},
    {"DATEFORMAT",              4, kUser,     own<readDateFormat>},
    {"NUMBERFORMAT",            3, kUser,     own<readNumberFormat>},
    {"TIMEFORMAT",              4, kUser,     own<readTimeFormat>},
    {"MACHINENAME",             4, kEither,   own<readNodeName>},
    {"NODENAME",                3, kEither,   own<readNodeName>},
    {"VIRTUALROOTUSER",         8, kAny,      yesOrNo(o.virtualRootUser)},
    {"DOTDIRCHECK",             6, kAny,      yesOrNo(o.dotDirCheck)},
    {"VRNCDEFAULTCOMMAND",      7, kAny,      kNoEffect},
    {"SERVERNAME",              2, kUser,     text(o.serverName, kUpper)},
    {"LINKNAME1",               9, kNone,     kNoEffect},
    {"LINKNAME2",               9, kNone,     kNoEffect},
    {"NETBIOSNAME",             3, kNone,     kNoEffect},
    {"NAMEDPIPENAME",           4, kNone,     kNoEffect},
    {"NETBIOSSERVERNAME",       8, kNone,     kNoEffect},
    {"NETBIOSBUFFERSIZE",       8, kNone,     kNoEffect},
    {"NETBIOSTIMEOUT",          8, kNone,     kNoEffect},
    {"LANADAPTER",              4, kNone,     kNoEffect},
    {"TERMINAL1",               9, kNone,     kNoEffect},
    {"TERMINAL2",               9, kNone,     kNoEffect},
    {"TERMINAL3",               9, kNone,     kNoEffect},
    {"TERMINAL4",               9, kNone,     kNoEffect},
    {"TERMINAL5",               9, kNone,     kNoEffect},
    {"TERMINAL6",               9, kNone,     kNoEffect},
    {"TERMINAL7",               9, kNone,     kNoEffect},
    {"TERMINAL8",               9, kNone,     kNoEffect},
    {"COMPRESSION",             4, kSystem,   yesOrNo(o.compression)},
    {"COMPRESSALWAYS",          9, kUser,     yesOrNo(o.compressAlways)},
    {"DIRMC",                   4, kSystem,   own<readDirMc>},
    {"MAXCMDRETRIES",           7, kSystem,   number(o.maxCmdRetries, 0, 9999, kDigits)},
    {"RETRYPERIOD",             6, kSystem,   number(o.retryPeriod, 1, 9999)},
    {"QUERYSCHEDPERIOD",        8, kSystem,   number(o.querySchedPeriod, 1, 9999)},
    {"PRESCHEDULECMD",          3, kSystem,   own<readPreSchedule, kWait>},
    {"PRENSCHEDULECMD",         4, kSystem,   own<readPreSchedule, !kWait>},
    {"POSTSCHEDULECMD",         4, kSystem,   own<readPostSchedule, kWait>},
    {"POSTNSCHEDULECMD",        5, kSystem,   own<readPostSchedule, !kWait>},
    {"SCHEDLOGNAME",            8, kSystem,   own<readSchedLogName>},
    {"SCHEDMODE",               8, kSystem,   choice(o.schedMode, kSchedModes)},
    {"TCPCLIENTADDRESS",       10, kSystem,   text(o.tcpClientAddress, kUpper)},
    {"TCPCLIENTPORT",          10, kSystem,   number(o.tcpClientPort, 1000, 32767)},
    {"LANGUAGE",                4, kUser,     own<readLanguage>},
    {"INCLUDE",                 2, kInclExcl, own<readInclude>},
    {"INCLUDE.FILE",            9, kInclExcl, own<readInclude>},
    {"EXCLUDE",                 2, kInclExcl, own<readExclude, IncExclScope::all>},
    {"EXCLUDE.FILE",            9, kInclExcl, own<readExclude, IncExclScope::all>},
    {"EXCLUDE.FILE.BACKUP",    14, kInclExcl, own<readExclude, IncExclScope::backup>},
    {"EXCLUDE.BACKUP",          9, kInclExcl, own<readExclude, IncExclScope::backup>},
    {"EXCLUDE.FILE.SPACEMGMT", 14, kInclExcl, own<readExclude, IncExclScope::spaceManagement>},
    {"EXCLUDE.SPACEMGMT",       9, kInclExcl, own<readExclude, IncExclScope::spaceManagement>},
    {"DOMAIN",                  3, kUser,     own<readDomain>},
    {"FOLLOWSYMBOLIC",          3, kUser,     yesOrNo(o.followSymbolic, toggle::kDeclined)},
    {"SUBDIR",                  2, kAny,      kNoEffect},
    {"TAPEPROMPT",              5, kUser,     yesOrNo(o.tapePrompt)},
    {"REPLACE",                 3, kAny,      kNoEffect},
    {"VERBOSE",                 1, kAny,      kNoEffect},
    {"QUIET",                   1, kAny,      kNoEffect},
    {"OPTIONFORMAT",            7, kAny,      kNoEffect},
    {"CLIENTUSE",               6, kUser,     text(o.clientUse, kUpper)},
    {"ENDTXNWAIT",              7, kUser,     number(o.endTxnWait, INT32_MIN, INT32_MAX)},
    {"TXNBYTELIMIT",            4, kSystem,   number(o.txnByteLimit, 300, 25600, kKilobytes)},
    {"CHANGINGRETRIES",         2, kSystem,   number(o.changingRetries, 0, 4, kDigits)},
    {"TRACEMAX",                6, kUser,     own<readTraceMax>},
    {"BOOKS",                   5, kEither,   text(o.books, kQuoted | kMayBeEmpty)},
    {"VIRTUALMOUNTPOINT",       8, kSystem,   own<readVirtualMountPoints>},
    {"FILESPACE",               1, kSystem,   own<readVirtualMountPoints>},
    {"AUTOMOUNT",               9, kSystem,   own<readAutoMounts>},
    {"PASSWORDACCESS",          1, kSystem,   choice(o.passwordAccess, kPasswordAccesses)},
    {"INCLEXCL",                1, kSystem,   own<readInclExclFile>},
    {"MAILPROG",                1, kSystem,   own<readMailProg>},
    {"ERRORPROG",               6, kAny,      kNoEffect},
    {"GROUPS",                  1, kSystem,   own<readGroups>},
    {"USERS",                   1, kSystem,   own<readUsers>},
    {"SCROLLPROMPT",            3, kAny,      kNoEffect},
    {"SCROLLLINES",             7, kAny,      kNoEffect},
    {"SLOWINCREMENTAL",         2, kAny,      yesOrNo(o.slowIncremental)},
    {"MAKESPARSEFILE",          6, kAny,      yesOrNo(o.makeSparseFile)},
    {"LOGO",                    4, kAny,      yesOrNo(o.logo)},
};

constexpr Keyword kGlobals[] = {
    {"DEFAULTSERVER",           8, kSystem,   text(o.defaultServer, kUpper)},
    {"MIGRATESERVER",           4, kSystem,   text(o.migrateServer, kUpper)},
    {"CHECKTHRESHOLDS",         3, kSystem,   number(o.checkThresholds, 1, 9999)},
    {"RECONCILEINTERVAL",       4, kSystem,   number(o.reconcileInterval, 0, 9999, kRequired)},
    {"MAXTHRESHOLDPROC",        4, kSystem,   number(o.maxThresholdProc, 1, 99)},
    {"MAXRECONCILEPROC",        7, kSystem,   number(o.maxReconcileProc, 1, 99)},
    {"MINRECALLDAEMONS",        4, kSystem,   number(o.minRecallDaemons, 1, 99)},
    {"MAXRECALLDAEMONS",        7, kSystem,   number(o.maxRecallDaemons, 2, 99)},
    {"MIGFILEEXPIRATION",      10, kSystem,   number(o.migFileExpiration, 0, 9999, kRequired)},
    {"KERNELMESSAGES",          4, kSystem,   yesOrNo(o.kernelMessages)},
};
// clang-format on

}  // namespace

constinit const std::span<const Keyword> kGlobalKeywords = kGlobals;

int poValidateOption(const char* rest, std::span<char> token, uint32_t lineNumber) {
    const Keyword* keyword = findKeyword(kKeywords, fieldText(token));
    if (!keyword) return rc::kOptionUnknownKeyword;

    bool accepted = (keyword->sources & 1U << static_cast<int>(ValidMode)) != 0;
    if (!accepted || strlen(rest) >= token.size()) return rc::kOptionBadValue;

    OptionValue value{rest, token, lineNumber};
    return keyword->rule.read(value, keyword->rule);
}
