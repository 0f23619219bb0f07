// The SQLCODEs that more than one component gives or tests. Their texts are in messages/veksql/.
#pragma once

#include <cstdint>

namespace sqlcode {

inline constexpr int32_t kNoMoreRows = 100;
inline constexpr int32_t kExplainedOnly = 217;
/// From here to kLastDoublingWarning: the descriptor area needs two entries for each column.
inline constexpr int32_t kFirstDoublingWarning = 237;
inline constexpr int32_t kLastDoublingWarning = 239;

inline constexpr int32_t kNoMemory = -83;
inline constexpr int32_t kCursorNotOpen = -501;
inline constexpr int32_t kCursorAlreadyOpen = -502;
inline constexpr int32_t kBadDescriptor = -804;
inline constexpr int32_t kPackageNotFound = -805;
inline constexpr int32_t kPackageOutOfDate = -818;
inline constexpr int32_t kSystemError = -902;
inline constexpr int32_t kInterrupted = -952;
inline constexpr int32_t kNotConnected = -1024;
inline constexpr int32_t kPasswordNeeded = -1093;
inline constexpr int32_t kConnectionLost = -1224;
inline constexpr int32_t kBadCredentials = -1403;
inline constexpr int32_t kUnknownColumnType = -3324;
inline constexpr int32_t kCommunicationError = -30081;

/// The back end did not run a command because its block was malformed.
inline constexpr int32_t kMalformedCommand = -9001;
/// This client library does not offer the call; the one token names it.
inline constexpr int32_t kNotAvailable = -9002;

}  // namespace sqlcode
