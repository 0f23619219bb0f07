// Bytes written out by hand, so that what a test expects never comes from the code under test.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

/// The bytes of pairs of hexadecimal digits and of 'quoted texts': `fromHex("0006 1d a5 'ok'")`.
std::string fromHex(std::string_view notation);

/// Lower-case digit pairs, for comparisons that are readable when they fail.
std::string toHex(std::string_view bytes);

/// A record or a message that a test lays out by offset. It grows, zero-filled, as needed.
struct Image {
    std::string bytes;

    explicit Image(size_t size = 0) : bytes(size, '\0') {}
    explicit Image(std::string_view content) : bytes(content) {}

    Image& put(size_t offset, std::string_view content);
    Image& put8(size_t offset, uint8_t value) { return putNumber(offset, 1, value); }
    Image& put16(size_t offset, uint16_t value) { return putNumber(offset, 2, value); }
    Image& put32(size_t offset, uint32_t value) { return putNumber(offset, 4, value); }

    uint8_t get8(size_t offset) const { return getNumber(offset, 1); }
    uint16_t get16(size_t offset) const { return getNumber(offset, 2); }
    uint32_t get32(size_t offset) const { return getNumber(offset, 4); }
    /// The text from `offset` to its terminator.
    std::string text(size_t offset) const { return &bytes.at(offset); }

private:
    Image& putNumber(size_t offset, size_t width, uint32_t value);
    uint32_t getNumber(size_t offset, size_t width) const;
};
