// The layout of the message repository, shared by its reader and its compiler.
//
// The file is made of 64-byte records, counted from 1. The first is the control record. An index
// follows with a record number (be16, 0 for none) for each message number from 1 on, and then the
// messages, each a chain of segments that starts on a record.
#pragma once

#include <string_view>

#include "common/endian.h"
#include "common/text.h"

inline constexpr size_t kRepositoryRecordSize = 64;
inline constexpr std::string_view kRepositoryMagic = "MSGC";

struct ControlRecord {
    char magic[4];
    uint8_t unused[16];
    uint8_t dateFormat;
    uint8_t timeFormat;
    uint8_t numberFormat;
    uint8_t unusedTail[41];
};
static_assert(sizeof(ControlRecord) == kRepositoryRecordSize);

constexpr size_t indexOffset(unsigned number) {
    return sizeof(ControlRecord) + (number - 1) * sizeof(be16);
}

/// The letter of each severity. From kIdentifiedSeverity on a message is given an identifier, which
/// has room for four digits; from kLoggedSeverity on it is logged.
inline constexpr std::string_view kSeverityLetters = "ZTRKIWESL";
inline constexpr unsigned kIdentifiedSeverity = 3;
inline constexpr unsigned kLoggedSeverity = 5;
inline constexpr unsigned kFirstTraceMessage = 10000;
inline constexpr size_t kIdentifierLength = 9;

/// Heads the response characters and the text bytes of one segment.
struct SegmentHeader {
    static constexpr size_t kMaxResponse = 7;
    static constexpr size_t kMaxText = 511;

    be16 bits;

    static SegmentHeader of(bool more, unsigned severity, size_t textLength) {
        return {static_cast<uint16_t>(more << 15 | severity << 12 | textLength)};
    }
    bool more() const { return bits >> 15; }
    unsigned severity() const { return bits >> 12 & 7; }
    size_t responseLength() const { return bits >> 9 & kMaxResponse; }
    size_t textLength() const { return bits & kMaxText; }
};

/// The first byte of a text: 0 announces ordered inserts, any other a printf format.
inline constexpr char kOrderedForm = 0;
inline constexpr char kPrintfForm = 1;

/// One conversion of a printf format, taken apart.
struct Conversion {
    enum class Takes { invalid, nothing, signedInteger, unsignedInteger, real, text };

    std::string_view flags;
    std::string_view width;      ///< digits, "*" or empty
    std::string_view precision;  ///< the same behind a ".", or empty
    std::string_view size;       ///< "h", "l" and their like
    char letter;
    Takes takes;
};

/// Takes a conversion off the front of `format`, which starts behind the "%". Whatever does more
/// than write its value, "%n" above all, is invalid.
inline Conversion takeConversion(std::string_view& format) {
    using Takes = Conversion::Takes;
    auto take = [&format](size_t count) {
        std::string_view front = slice(format, 0, count);
        format.remove_prefix(front.size());
        return front;
    };
    auto takeNumber = [&](size_t start) {
        bool star = slice(format, start, 1) == "*";
        return take(star ? start + 1 : format.find_first_not_of("0123456789", start));
    };
    Conversion result{};
    result.flags = take(format.find_first_not_of("-+ #0"));
    result.width = takeNumber(0);
    if (slice(format, 0, 1) == ".") result.precision = takeNumber(1);
    result.size = take(format.find_first_not_of("hl"));
    if (format.empty()) return result;
    result.letter = take(1)[0];

    auto isAnyOf = [&result](std::string_view letters) {
        return letters.find(result.letter) != std::string_view::npos;
    };
    if (isAnyOf("%")) result.takes = Takes::nothing;
    if (isAnyOf("dic")) result.takes = Takes::signedInteger;
    if (isAnyOf("uxXo")) result.takes = Takes::unsignedInteger;
    if (isAnyOf("feEgG")) result.takes = Takes::real;
    if (isAnyOf("s")) result.takes = Takes::text;
    return result;
}
