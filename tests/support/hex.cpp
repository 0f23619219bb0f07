/*
 * Converts between raw bytes and readable notation, and lays out numbers in an Image with the most
 * significant byte first, whatever the host's byte order. The put and get helpers of each width
 * share putNumber and getNumber, and each write goes through put, which makes room for it.
 */
#include "support/hex.h"

#include <charconv>

#include "support/files.h"

std::string fromHex(std::string_view notation) {
    std::string bytes;
    while (!notation.empty()) {
        size_t used = 1;
        if (notation[0] == '\'') {
            size_t end = notation.find('\'', 1);
            require(end != std::string_view::npos, "unclosed quote in fromHex");
            bytes += notation.substr(1, end - 1);
            used = end + 1;
        } else if (notation[0] != ' ' && notation[0] != '\n') {
            uint8_t byte = 0;
            std::string_view pair = notation.substr(0, 2);
            // from_chars stops at the first character that is no digit, so "1d" uses 2, while "1 "
            // or a lone last digit uses 1 and is refused.
            used = std::from_chars(pair.begin(), pair.end(), byte, 16).ptr - pair.begin();
            require(used == 2, "bad digit pair in fromHex");
            bytes += static_cast<char>(byte);
        }
        notation.remove_prefix(used);
    }
    return bytes;
}

std::string toHex(std::string_view bytes) {
    constexpr char kDigits[] = "0123456789abcdef";
    std::string digits;
    for (uint8_t byte : bytes) digits += {kDigits[byte >> 4], kDigits[byte & 15]};
    return digits;
}

Image& Image::put(size_t offset, std::string_view content) {
    // Only ever grows: two bytes at offset 4 make a 3-byte image 6 long, with byte 3 zero.
    if (bytes.size() < offset + content.size()) bytes.resize(offset + content.size());
    content.copy(&bytes[offset], content.size());
    return *this;
}

Image& Image::putNumber(size_t offset, size_t width, uint32_t value) {
    std::string field(width, '\0');
    // Fills from the end: 0x1234 in width 2 stores 34, then 12 before it. Higher bytes that do not
    // fit the width are dropped.
    for (size_t i = width; i-- > 0; value >>= 8) field[i] = static_cast<char>(value);
    return put(offset, field);
}

uint32_t Image::getNumber(size_t offset, size_t width) const {
    uint32_t value = 0;
    // Reads 12 34 back as 0x12, then 0x1234; at() throws when the field reaches past the end.
    for (size_t i = 0; i < width; ++i) value = value << 8 | uint8_t(bytes.at(offset + i));
    return value;
}
