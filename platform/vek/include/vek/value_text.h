// Numbers and times as text.
#pragma once

#include <cstddef>
#include <cstdint>

/// Room for any text that these calls write, with its terminator.
inline constexpr size_t kFloatTextSize = 32;
inline constexpr size_t kDecimalTextSize = 260;
inline constexpr size_t kTimeTextSize = 27;

extern "C" {

/// A big-endian 8-byte float with `digits` significant digits (1 to 17): "+1.50000000000000E+002".
void sqlrxf2a(const void* value, int digits, char* text);

/// A packed decimal of precision / 2 + 1 bytes as its sign and all its digits, with the point
/// before the last `scale` of them: "+001.50", "-00012.".
void sqlrxd2a(const void* value, char* text, uint8_t precision, uint8_t scale);

/// A moment in local time: "1996-03-14 09:26:53.589793".
void sqlotims(uint32_t seconds, uint32_t microseconds, char* text);

/// Two numbers as upper-case hexadecimal digits, one after the other, without a terminator.
void sqlcmhex(char* text, uint16_t high, uint16_t low, int highDigits, int lowDigits);

}  // extern "C"
