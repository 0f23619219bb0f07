// Arithmetic on 64-bit counts that are kept as a pair of words.
#pragma once

#include <cstdint>

#include "vrnapi.h"

constexpr uint64_t wholeOf(UInt64Pair pair) { return uint64_t{pair.high} << 32 | pair.low; }

constexpr UInt64Pair pairOf(uint64_t whole) {
    return {static_cast<uint32_t>(whole >> 32), static_cast<uint32_t>(whole)};
}

constexpr void Make64(UInt64Pair* out, uint32_t value) { *out = {0, value}; }
constexpr void Incr64(UInt64Pair* out, UInt64Pair a, uint32_t n) { *out = pairOf(wholeOf(a) + n); }
constexpr void Decr64(UInt64Pair* out, UInt64Pair a, uint32_t n) { *out = pairOf(wholeOf(a) - n); }

/// 1, 0 or -1 as `a` is greater than, equal to or less than `b`.
constexpr int Cmp64(UInt64Pair a, UInt64Pair b) {
    return (wholeOf(a) > wholeOf(b)) - (wholeOf(a) < wholeOf(b));
}
