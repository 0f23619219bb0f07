// The LZW stream: a header, then codes packed least significant bit first. Eight codes of one width
// form a group of `width` bytes; a group that a change of width interrupts is still written whole,
// and only the last group of the stream is cut after its last used byte.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lzw {

inline constexpr uint8_t magicHeader[] = {0xF1, 0xD9};

struct LzwStreamHeader {
    static constexpr uint8_t kWidthMask = 0x1F;
    static constexpr uint8_t kBlockMode = 0x80;

    uint8_t magic[sizeof magicHeader];
    uint8_t format;  ///< the widest code, and kBlockMode
};
static_assert(sizeof(LzwStreamHeader) == 3);

/// The codes below kClearCode stand for single bytes, those above it for longer strings.
inline constexpr uint32_t kClearCode = 256;
inline constexpr uint32_t kFirstFreeCode = 257;
inline constexpr int kFirstWidth = 9;

/// The width of the codes at one point of a stream. Both sides change it by the same rule.
struct CodeWidth {
    uint32_t bits = kFirstWidth;
    uint32_t largest = (1U << kFirstWidth) - 1;  ///< a next free code above this makes it grow

    void grow(uint32_t maxBits) {
        ++bits;
        largest = bits == maxBits ? 1U << bits : (1U << bits) - 1;
    }
};

}  // namespace lzw
