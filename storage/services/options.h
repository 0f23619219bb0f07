// The one record that holds every setting of the storage library. A field is named after the
// keyword that sets it; docs/options.md describes the keywords.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/endian.h"

struct DomainEntry;
struct IncExclEntry;
struct MgmtClass;

/// Only TCP/IP is built in; the session layer refuses the others.
enum class CommMethod : uint32_t {
    tcpIp = 1,
    other2,
    other3,
    other4,
    other5,
    snaLu62,
    ipxSpx,
    netBios,
    namedPipe,
    other10
};
enum class PasswordAccess : uint32_t { prompt = 1, generate };
enum class Verbosity : uint32_t { verbose = 1, quiet };
enum class ReplaceMode : uint32_t { prompt = 1, yes, no, all };
enum class SchedMode : uint32_t { polling = 1, prompted };

/// What becomes of the lines that leave a log.
enum class RetentionMode : uint32_t { discard = 'D', save = 'S' };

/// Sizes are given in kilobytes and stored in bytes.
inline constexpr uint32_t kBytesPerKilobyte = 1024;

/// The number of retention days that means "never prune".
inline constexpr uint16_t kKeepAllDays = 10000;

struct LogRetention {
    be16 days;
    uint8_t pad[2];
    BigEndian<RetentionMode> mode;
};

/// Toggles hold kOn or kOff, except `followSymbolic` and `subdirMode`, which hold kOn or kDeclined.
namespace toggle {
inline constexpr uint32_t kOff = 0;
inline constexpr uint32_t kOn = 1;
inline constexpr uint32_t kDeclined = 2;
}  // namespace toggle

/// The patterns that match any owner and any one character of an owner's name.
inline constexpr char gStrOSAnyMatch[] = "*";
inline constexpr char gStrOSExactMatch[] = "?";

/// Settings of a terminal-emulation method that is not built in. No keyword changes them.
struct TerminalSettings {
    be32 word1;
    be32 flag;
    be32 word2;
    char text1[64];
    char text2[64];
    be32 word3;
    uint8_t byte;
    uint8_t pad[3];
    be32 word4;
};

/// Settings of another method that is not built in. They are stored and shown, nothing more.
struct AuxiliarySettings {
    char name[18];
    char program[65];
    uint8_t pad;
    be16 size1;
    be16 size2;
};

/// The settings as they travel to the trusted agent. The integers are big-endian here on every
/// host, so give `.get()` to a printf-like function. Sizes are in bytes. A `...Slot`
/// stands for a pointer of Options and is zero except in what poImage() writes.
struct OptionsImage {
    BigEndian<CommMethod> commMethod;
    be32 compression;
    be32 compressAlways;
    TerminalSettings terminal;
    be32 lanAdapter;
    char repositoryPath[1024];
    char errorLogPath[1279];
    char installDir[1023];
    char errorLogDir[1023];
    char nodeName[65];
    uint8_t pad1[2];
    BigEndian<Verbosity> verbosity;
    char namedPipeName[64];
    char netBiosName[17];
    char netBiosServerName[17];
    uint8_t pad2[2];
    be32 netBiosBufferSize;
    be32 netBiosTimeout;
    BigEndian<PasswordAccess> passwordAccess;
    char unusedLongName[17];
    char unusedShortName[9];
    uint8_t pad3[2];
    BigEndian<ReplaceMode> replaceMode;
    char serverName[9];
    char defaultServer[9];
    uint8_t pad4[18];
    char migrateServer[9];
    uint8_t pad5[3];
    be32 followSymbolic;
    be32 subdirMode;
    be32 tcpPort;
    char tcpServerAddress[65];
    uint8_t pad6[3];
    be32 tcpWindowSize;
    be32 tcpBuffSize;
    be32 tcpDebug;
    be32 commFlag;
    uint8_t ipxServerAddress[10];  ///< four bytes of network number, six of node address
    uint8_t ipxSocket[2];
    be32 ipxBufferSize;
    be32 inclExclListSlot;
    be32 domainListSlot;
    char clientUse[1024];
    sbe32 endTxnWait;  ///< below 1: no pause
    be32 txnByteLimit;
    be32 changingRetries;
    be32 traceMax;  ///< 0: no limit
    be32 slowIncremental;
    be32 makeSparseFile;
    be32 logo;
    char defaultCommand[21];
    uint8_t pad7[3];
    be32 virtualMountListSlot;
    be32 autoMountListSlot;
    be32 groupListSlot;
    be32 userListSlot;
    char mailProg[128];
    char errorProg[128];
    be32 inclExclFileSlot;
    be32 nodeFromUserFile;  ///< the node name came from the user's side, not the system file
    be32 virtualRootUser;
    be32 dotDirCheck;
    char matchAnyChar;
    char matchOneChar;
    uint8_t tapePrompt;
    uint8_t pad8;
    char symbolicDestination[9];  ///< padded with blanks
    char partnerLuName[18];
    char tpName[65];
    char cpicModeName[9];
    uint8_t pad9[3];
    be32 cpicBufferSize;
    AuxiliarySettings auxiliary;
    LogRetention schedLogRetention;
    LogRetention errorLogRetention;
    be32 dateFormat;  ///< the three formats are 0 until the message repository is open
    be32 timeFormat;
    be32 numberFormat;
    be16 maxCmdRetries;
    be16 retryPeriod;
    be16 querySchedPeriod;
    char schedLogName[1280];
    uint8_t pad10[2];
    BigEndian<SchedMode> schedMode;
    be32 tcpClientPort;
    char tcpClientAddress[65];
    char preScheduleCmd[1279];
    char postScheduleCmd[1279];
    uint8_t pad11;
    be32 preSchedWait;
    be32 postSchedWait;
    be32 schedCmdCleared;  ///< one of the schedule commands was given as an empty text
    uint8_t pad12[24];
    char books[1279];
    uint8_t pad13;
    be32 archMcNameSlot;
    be32 archMcSlot;
    be32 dirMcNameSlot;
    be32 dirMcSlot;
    be32 scrollPrompt;
    be32 scrollLines;
    be32 optionFormat;
    be32 checkThresholds;
    be32 reconcileInterval;
    be32 maxThresholdProc;
    be32 maxReconcileProc;
    be32 minRecallDaemons;
    be32 maxRecallDaemons;
    be32 migFileExpiration;
    uint8_t pad14[8];
    be32 kernelMessages;
    be32 spareFlag;
};
static_assert(sizeof(OptionsImage) == 11800);
static_assert(offsetof(OptionsImage, repositoryPath) == 168);
static_assert(offsetof(OptionsImage, passwordAccess) == 4696);
static_assert(offsetof(OptionsImage, tcpWindowSize) == 4860);
static_assert(offsetof(OptionsImage, traceMax) == 5936);
static_assert(offsetof(OptionsImage, nodeFromUserFile) == 6252);
static_assert(offsetof(OptionsImage, errorLogRetention) == 6472);
static_assert(offsetof(OptionsImage, preSchedWait) == 10412);
static_assert(offsetof(OptionsImage, archMcNameSlot) == 11728);

/// The settings with their lists and heap texts, which the record owns. The two classes belong to
/// the policy set.
struct Options : OptionsImage {
    IncExclEntry* inclExclList;  ///< the last statement comes first
    DomainEntry* domainList;
    DomainEntry* virtualMountList;
    DomainEntry* autoMountList;
    char* groupList;  ///< every name stands between blanks
    char* userList;
    char* inclExclFile;  ///< INCLEXCL
    char* archMcName;
    MgmtClass* archMc;
    char* dirMcName;  ///< DIRMC
    MgmtClass* dirMc;
};

/// All zero until the environment and the option files are read (options/option_files.h).
inline Options options;

/// Gives every setting its default and frees the lists and texts. The four paths that come from
/// the environment are kept, and the three formats return to those of the message repository.
void poSetDefaults();

/// Writes the record as it travels; a pointer slot says only whether the pointer is set.
void poImage(OptionsImage& image);

/// Lists the settings in the trace.
void poDisplay();
