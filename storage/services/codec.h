// Big-endian integers at any position of a buffer.
#pragma once

#include <cstdint>

/// Stores the low 16 bits of `value`.
inline void SetTwo(uint8_t* buffer, uint32_t value) {
    buffer[0] = static_cast<uint8_t>(value >> 8);
    buffer[1] = static_cast<uint8_t>(value);
}

inline uint16_t GetTwo(const uint8_t* buffer) { return buffer[0] << 8 | buffer[1]; }

inline void SetFour(uint8_t* buffer, uint32_t value) {
    SetTwo(buffer, value >> 16);
    SetTwo(buffer + 2, value);
}

inline uint32_t GetFour(const uint8_t* buffer) {
    return uint32_t{GetTwo(buffer)} << 16 | GetTwo(buffer + 2);
}
