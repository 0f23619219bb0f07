// The user's country and code page, and text in multi-byte code pages. The code page is the number
// in VEK_CODEPAGE, or else follows from the locale that the environment names.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/endian.h"
#include "vek/results.h"

namespace codepage {

inline constexpr uint32_t kLatin1 = 819;
inline constexpr uint32_t kEucJapanese = 954;
inline constexpr uint32_t kEucTaiwanese = 964;
inline constexpr uint32_t kUtf8 = 1208;
inline constexpr uint32_t kUcs2 = 13488;

}  // namespace codepage

/// Which country and code page; both 0 for the user's own.
struct sqlo_country_code {
    be32 country;
    be32 codepage;
};

struct sqlo_country_info {
    sqlo_country_code code;
    char decimalPoint;  ///< VEK_DECIMAL_POINT, or else the locale's
    uint8_t reserved[35];
};
static_assert(sizeof(sqlo_country_info) == 44);

extern "C" {

int sqlogetctryinfo(size_t size, const sqlo_country_code* code, sqlo_country_info* info,
                    size_t* length);
int sqlogetcpcc(sqlo_country_code* code);

/// Bytes of the character that starts at `text`, from its first byte alone; at least 1.
int sqlo_CharWidth(const char* text, unsigned codepage);

/// Converts text between two code pages. A character that the target lacks becomes '?'. `*length`
/// is the room at `target` on entry and the bytes written afterwards: whole characters, as many as
/// fit. An unknown code page gives kNotFound and no bytes.
int sqlocpcv(unsigned from, unsigned to, const void* source, size_t size, char* target,
             size_t* length);

/// Compares `count` bytes ignoring case; 0 when they are equal.
int sqlomcpi(const char* a, const char* b, size_t count);

/// The length of the start of a terminated text that holds none of the characters in `stops`.
size_t sqlocspn(const char* text, const char* stops);

}  // extern "C"
