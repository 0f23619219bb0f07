// How the value of a keyword is read, checked and stored. The keyword tables are written in the
// terms that this file defines.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "services/options/keywords.h"

/// What is left of a line, and the buffer that holds the token taken from it last.
struct OptionValue {
    const char* rest;
    std::span<char> token;
    uint32_t lineNumber;
};

/// One of the words that a setting may be, with its shortest abbreviation.
struct ChoiceWord {
    std::string_view name;
    uint8_t minimum;
    uint32_t code;

    template <typename Setting>
    constexpr ChoiceWord(std::string_view word, uint8_t shortest, Setting setting)
        : name(word), minimum(shortest), code(static_cast<uint32_t>(setting)) {}
};

struct ValueRule {
    /// Returns 0 or an option code.
    int (*read)(OptionValue& value, const ValueRule& rule);
    void* field = nullptr;
    size_t size = 0;  ///< of the field
    int64_t low = 0;  ///< the range of a number; of a toggle, what no and yes store
    int64_t high = 0;
    unsigned flags = 0;
    std::span<const ChoiceWord> words;
};

/// The files that accept a keyword.
namespace source {
inline constexpr unsigned kNone = 0;
inline constexpr unsigned kSystem = 1U << static_cast<int>(OptionSource::systemFile);
inline constexpr unsigned kUser = 1U << static_cast<int>(OptionSource::userFile);
inline constexpr unsigned kInclExcl = 1U << static_cast<int>(OptionSource::inclExclFile);
inline constexpr unsigned kAny = kSystem | kUser | kInclExcl;
}  // namespace source

struct Keyword {
    std::string_view name;
    uint8_t minimum;  ///< the length of its shortest abbreviation
    unsigned sources;
    ValueRule rule;
};

/// The first row that `word` abbreviates, or null.
const Keyword* findKeyword(std::span<const Keyword> table, std::string_view word);

/// The keywords that stand before the first stanza of the system options file.
extern const std::span<const Keyword> kGlobalKeywords;

/// A byte from two hexadecimal digits, and the value of one digit; else kNotHexadecimal.
inline constexpr int kNotHexadecimal = -1;
int hcpairtouc(char high, char low);
int hctouc(char digit);

namespace rule {

// For numbers. Without kDigits a number is the sign and digits that its token begins with, or 0.
inline constexpr unsigned kRequired = 1;
inline constexpr unsigned kDigits = 2;
inline constexpr unsigned kKilobytes = 4;  ///< stored in bytes

// For texts.
inline constexpr unsigned kUpper = 8;
inline constexpr unsigned kQuoted = 16;
inline constexpr unsigned kMayBeEmpty = 32;
inline constexpr unsigned kPadded = 64;

/// Takes the next token; kQuoted and kUpper count. Returns 0 or rc::kOptionBadQuote.
int nextToken(OptionValue& value, unsigned flags = 0);

/// Takes the next token as a number; kRequired and kDigits count. False when it is not in range.
bool nextNumber(OptionValue& value, int64_t low, int64_t high, unsigned flags, int64_t& number);

using Reader = int(OptionValue& value, const ValueRule& rule);
Reader readNumber, readToggle, readChoice, readText, readHexBytes;

template <typename Field>
constexpr ValueRule number(Field& field, int64_t low, int64_t high, unsigned flags = 0) {
    return {readNumber, &field, sizeof field, low, high, flags};
}

template <typename Field>
constexpr ValueRule yesOrNo(Field& field, uint32_t no = toggle::kOff) {
    return {readToggle, &field, sizeof field, no, toggle::kOn};
}

template <typename Field>
constexpr ValueRule choice(Field& field, std::span<const ChoiceWord> words) {
    return {.read = readChoice, .field = &field, .size = sizeof field, .words = words};
}

/// A text that may be as long as its field allows.
constexpr ValueRule text(std::span<char> field, unsigned flags = 0) {
    return {.read = readText, .field = field.data(), .size = field.size(), .flags = flags};
}

/// Exactly two hexadecimal digits for each byte of the field.
constexpr ValueRule hexBytes(std::span<uint8_t> field) {
    return {readHexBytes, field.data(), field.size()};
}

template <auto read, auto... arguments>
int readOwn(OptionValue& value, const ValueRule&) {
    return read(value, arguments...);
}

/// A keyword with a reader of its own, which is called with the value and `arguments`.
template <auto read, auto... arguments>
inline constexpr ValueRule own = {readOwn<read, arguments...>};

}  // namespace rule
