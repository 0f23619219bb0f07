// Results of the client library's system services. 0 is success.
#pragma once

#include <cstdint>

namespace sqlo {

inline constexpr int kNothingArrived = 1;
inline constexpr int kQueueFull = -2495;
inline constexpr int kNoSuchProcess = -2504;
inline constexpr int kNoMemory = -10749;
inline constexpr int kPoolExhausted = -10726;

// These lie outside the out-of-memory class.
inline constexpr int kBadArgument = -4100;
inline constexpr int kNotFound = -4101;
inline constexpr int kInUse = -4102;
inline constexpr int kSystemFailure = -4103;

/// Tells whether a memory or signal service failed for want of memory.
constexpr bool isOutOfMemory(int result) {
    constexpr uint32_t kClass = 0xFFFFD600;
    return (static_cast<uint32_t>(result) & kClass) == kClass;
}
static_assert(isOutOfMemory(kNoMemory) && isOutOfMemory(kPoolExhausted));
static_assert(!isOutOfMemory(kBadArgument) && !isOutOfMemory(kSystemFailure));

}  // namespace sqlo
