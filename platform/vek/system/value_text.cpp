// Floats, packed decimals, times and hexadecimal numbers as text.
#include "vek/value_text.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <ctime>

#include "common/endian.h"
#include "common/text.h"

namespace {

// Turns stored binary values into text in buffers that the caller provides. Floats are read as
// big-endian doubles and packed decimals as half bytes, while times and hexadecimal numbers come
// as plain integers. The functions keep no state and return no error, so each buffer must be large
// enough beforehand.
constexpr char kDigits[] = "0123456789ABCDEF";
constexpr size_t kExponentDigits = 3;

// Fills from the right, pads with zeros and drops higher digits that do not fit: 0x1234 in two
// digits gives "34". It returns the end of the field, so that calls can be chained, and writes no
// terminator.
char* putHex(char* text, unsigned value, int digits) {
    for (int i = digits; i-- > 0; value >>= 4) text[i] = kDigits[value & 0xF];
    return text + digits;
}

}  // namespace

void sqlrxf2a(const void* value, int digits, char* text) {
    auto number = std::bit_cast<double>(static_cast<const be64*>(value)->get());
    TextWriter out({text, kFloatTextSize});
    // signbit also gives negative zero its minus, which a comparison with zero would miss.
    out.append(std::signbit(number) ? '-' : '+');
    if (!std::isfinite(number)) {
        out.append(std::isnan(number) ? "NAN" : "INFINITY");
        return;
    }
    char work[kFloatTextSize];
    char* end = std::to_chars(work, std::end(work), std::fabs(number),
                              std::chars_format::scientific, std::clamp(digits, 1, 17) - 1)
                    .ptr;
    std::string_view plain(work, end - work);  // "1.50e+02"
    size_t mark = plain.find('e');
    std::string_view exponent = slice(plain, mark + 2);
    out.append(slice(plain, 0, mark)).append('E').append(plain[mark + 1]);
    // to_chars writes at least two exponent digits, so 150.0 with three digits goes from
    // "1.50e+02" to "+1.50E+002".
    out.append('0', kExponentDigits - exponent.size()).append(exponent);
}

void sqlrxd2a(const void* value, char* text, uint8_t precision, uint8_t scale) {
    // The last half byte is the sign; an even precision leaves the first one unused.
    auto halfByte = [bytes = static_cast<const uint8_t*>(value)](int index) {
        return (index % 2 == 0 ? bytes[index / 2] >> 4 : bytes[index / 2]) & 0xF;
    };
    // Precision 5 and scale 2 over the bytes 12 34 5D give sign index 5 and point index 3, hence
    // "-123.45". Precision 4 also has its sign at index 5, but starts reading at index 1.
    int signIndex = precision | 1;
    int pointIndex = signIndex - std::min(scale, precision);
    int sign = halfByte(signIndex);

    *text++ = sign == 0xB || sign == 0xD ? '-' : '+';
    // The loop includes the sign's index to write the terminator, so scale 0 ends in a point, as
    // in "+12345.". The text needs precision + 3 characters.
    for (int index = signIndex - precision; index <= signIndex; ++index) {
        if (index == pointIndex) *text++ = '.';
        *text++ = index < signIndex ? kDigits[halfByte(index)] : '\0';
    }
}

void sqlotims(uint32_t seconds, uint32_t microseconds, char* text) {
    auto moment = static_cast<time_t>(seconds);
    tm local{};
    localtime_r(&moment, &local);
    TextWriter({text, kTimeTextSize})
        .format("%04d-%02d-%02d %02d:%02d:%02d.%06u", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, microseconds);
}

void sqlcmhex(char* text, uint16_t high, uint16_t low, int highDigits, int lowDigits) {
    putHex(putHex(text, high, highDigits), low, lowDigits);
}
