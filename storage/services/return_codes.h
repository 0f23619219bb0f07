// The return codes of the services and the session layer. They share one numbering with the API's
// own codes and reach the application unchanged, except for those of the option files.
#pragma once

namespace rc {

inline constexpr int kOk = 0;

// The communication method.
inline constexpr int kCommFailure = -50;
inline constexpr int kUnknownHost = -53;

// Reasons with which the server aborts a transaction or an object.
inline constexpr int kNoMatch = 2;
inline constexpr int kAbortedByClient = 3;
inline constexpr int kNothingToSend = 5;  ///< a retrieval takes it as a normal end
inline constexpr int kMountPending = 9;   ///< a retrieval that waits for mounts reads on

// The option files. The API translates these, because they overlap the server's reasons.
inline constexpr int kOptionDomainNoMemory = 1;
inline constexpr int kOptionFileUnreadable = 12;
inline constexpr int kOptionUnknownKeyword = 13;
inline constexpr int kOptionBadValue = 14;
inline constexpr int kOptionNoMemory = 15;
inline constexpr int kOptionPatternTooComplex = 16;
inline constexpr int kOptionPatternIncomplete = 17;
inline constexpr int kOptionNoSeparatorAfterDots = 18;
inline constexpr int kOptionNoSeparatorBeforeDots = 19;
inline constexpr int kOptionNoServerStanza = 20;
inline constexpr int kOptionNoServerAddress = 21;
inline constexpr int kOptionSameNodeName = 22;
inline constexpr int kOptionBadQuote = 26;

// A refused sign-on is kSignOnRefused plus the server's reason.
inline constexpr int kSignOnRefused = 50;
inline constexpr int kPasswordExpired = 52;

inline constexpr int kPasswordCancelled = 101;  ///< the password callback gave up
inline constexpr int kNoMemory = 102;
inline constexpr int kNoSuchFile = 104;
inline constexpr int kNoAccess = 106;
inline constexpr int kFileExists = 108;
inline constexpr int kInvalidArgument = 109;
inline constexpr int kDiskFull = 111;
inline constexpr int kBadPasswordLength = 113;
inline constexpr int kBadCompressionState = 114;  ///< also a damaged compressed stream
inline constexpr int kInternalError = 115;
inline constexpr int kFinished = 121;  ///< the normal end of a list or a stream
inline constexpr int kUnknownObjectInfo = 122;
inline constexpr int kUnknownFileSpace = 124;
inline constexpr int kNotCompressed = 129;
inline constexpr int kTooManyCodeBits = 130;
inline constexpr int kSystemError = 131;
inline constexpr int kProtocolViolation = 136;  ///< also an illegal session transition
inline constexpr int kAuthenticationFailed = 137;
inline constexpr int kAgentNotPrivileged = 138;
inline constexpr int kPatternTooComplex = 146;
inline constexpr int kPatternIncomplete = 147;
inline constexpr int kNoSeparatorAfterDots = 148;
inline constexpr int kNoSeparatorBeforeDots = 149;
inline constexpr int kUnknownDataType = 150;
inline constexpr int kCompressorUnavailable = 154;
inline constexpr int kDataGrew = 155;
inline constexpr int kNoCommMethod = 156;
inline constexpr int kWillAbort = 157;  ///< the server answered a Confirm with no
inline constexpr int kAgentNotFound = 160;
inline constexpr int kAgentNoAccess = 161;
inline constexpr int kIoError = 164;
inline constexpr int kFileTooBig = 166;
inline constexpr int kBadQuote = 177;
inline constexpr int kNoMountTable = 179;

// Policy sets and binding.
inline constexpr int kTwoBackupGroups = 181;
inline constexpr int kTwoArchiveGroups = 182;
inline constexpr int kNoDefaultClass = 183;
inline constexpr int kExcluded = 185;
inline constexpr int kNoArchiveClass = 187;
inline constexpr int kNoPolicySet = 188;
inline constexpr int kNoDirectoryClass = 189;
inline constexpr int kDirectoryClassWithoutBackup = 190;

// The trusted agent.
inline constexpr int kAgentNoSegment = 291;
inline constexpr int kAgentNoProcess = 292;
inline constexpr int kAgentWantsAddress = 293;
inline constexpr int kAgentEnded = 294;
inline constexpr int kAgentNoSemaphores = 297;
inline constexpr int kAgentSemaphoresNotSet = 298;
inline constexpr int kAgentWantsPassword = 300;

// The message repository and the error log.
inline constexpr int kRepositoryNotOpened = 610;
inline constexpr int kRepositoryUnreadable = 611;
inline constexpr int kNotARepository = 612;
inline constexpr int kBadDefaultDateFormat = 613;
inline constexpr int kBadDefaultTimeFormat = 614;
inline constexpr int kBadDefaultNumberFormat = 615;
inline constexpr int kLogNotOpened = 620;
inline constexpr int kLogNotWritten = 621;
inline constexpr int kNoLogPath = 622;

/// The server aborted a transaction; stands in for a reason of 0, which would read as success.
inline constexpr int kServerAborted = 2302;

}  // namespace rc
