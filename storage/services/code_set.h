// Character data on its way to and from the server: code-set conversion and encoded wildcards.
#pragma once

#include <array>
#include <span>
#include <string_view>

#include "common/bytes.h"

/// What a server may announce. Any other value is treated like ASCII.
inline constexpr uint8_t kCodeSetAscii = 21;
inline constexpr uint8_t kCodeSetEbcdic = 22;

/// How "*" and "?" travel in a query pattern, in either code set.
inline constexpr uint8_t kEncodedAnyString = 0x18;
inline constexpr uint8_t kEncodedOneCharacter = 0x19;

extern const std::array<uint8_t, 256> asciitoebcdic;
extern const std::array<uint8_t, 256> ebcdictoascii;

/// Convert in place and return the number of bytes processed.
size_t Cvt2ServerCS(uint8_t codeSet, MutableBytes text);
size_t Cvt2ClientCS(uint8_t codeSet, MutableBytes text);

inline size_t Cvt2ServerCS(uint8_t codeSet, std::span<char> text) {
    return Cvt2ServerCS(codeSet,
                        MutableBytes(reinterpret_cast<uint8_t*>(text.data()), text.size()));
}

inline size_t Cvt2ClientCS(uint8_t codeSet, std::span<char> text) {
    return Cvt2ClientCS(codeSet,
                        MutableBytes(reinterpret_cast<uint8_t*>(text.data()), text.size()));
}

/// Replaces every "*" and "?" by its encoded form.
void EncodePattern(MutableBytes pattern);

bool clmAnyWildCards(std::string_view name);
