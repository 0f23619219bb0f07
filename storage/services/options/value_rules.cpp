// The value rules that many keywords share: numbers, toggles, choices, texts and hexadecimal bytes.
#include "services/options/value_rules.h"

#include <algorithm>
#include <cstdlib>

#include "common/text.h"
#include "services/return_codes.h"
#include "services/words.h"

namespace {

// The integers of the record are big-endian, of whatever width.
int store(const ValueRule& rule, uint32_t number) {
    be32 word = number;
    copyBytes({static_cast<uint8_t*>(rule.field), rule.size}, bytesOf(word).last(rule.size));
    return rc::kOk;
}

}  // namespace

const Keyword* findKeyword(std::span<const Keyword> table, std::string_view word) {
    for (const Keyword& keyword : table) {
        if (Abbrev(word, keyword.name, keyword.minimum)) return &keyword;
    }
    return nullptr;
}

int hctouc(char digit) {
    size_t value = std::string_view("0123456789ABCDEF").find(upperAscii(digit));
    return value == std::string_view::npos ? kNotHexadecimal : static_cast<int>(value);
}

int hcpairtouc(char high, char low) {
    if (hctouc(high) == kNotHexadecimal || hctouc(low) == kNotHexadecimal) return kNotHexadecimal;
    return hctouc(high) * 16 + hctouc(low);
}

namespace rule {

int nextToken(OptionValue& value, unsigned flags) {
    if (!(flags & kQuoted)) {
        GetToken(value.rest, value.token);
    } else if (GetQuotedToken(value.rest, value.token) != rc::kOk) {
        return rc::kOptionBadQuote;
    }
    if (flags & kUpper) StrUpper(value.token.data());
    return rc::kOk;
}

bool nextNumber(OptionValue& value, int64_t low, int64_t high, unsigned flags, int64_t& number) {
    nextToken(value);
    std::string_view token = fieldText(value.token);
    if ((flags & (kRequired | kDigits)) && token.empty()) return false;
    if ((flags & kDigits) && !std::all_of(token.begin(), token.end(), isDigit)) return false;
    number = strtoll(value.token.data(), nullptr, 10);
    return number >= low && number <= high;
}

int readNumber(OptionValue& value, const ValueRule& rule) {
    int64_t number = 0;
    if (!nextNumber(value, rule.low, rule.high, rule.flags, number)) return rc::kOptionBadValue;
    return store(rule, (rule.flags & kKilobytes) ? number * kBytesPerKilobyte : number);
}

int readToggle(OptionValue& value, const ValueRule& rule) {
    nextToken(value);
    int answer = utilParseToggle(value.token.data(), rule.high, rule.low);
    return answer == kNotAToggle ? rc::kOptionBadValue : store(rule, answer);
}

int readChoice(OptionValue& value, const ValueRule& rule) {
    nextToken(value, kUpper);
    for (const ChoiceWord& word : rule.words) {
        if (Abbrev(fieldText(value.token), word.name, word.minimum)) return store(rule, word.code);
    }
    return rc::kOptionBadValue;
}

int readText(OptionValue& value, const ValueRule& rule) {
    if (int result = nextToken(value, rule.flags)) return result;
    std::string_view token = fieldText(value.token);
    if (token.size() >= rule.size) return rc::kOptionBadValue;
    if (token.empty() && !(rule.flags & kMayBeEmpty)) return rc::kOptionBadValue;
    padText({static_cast<char*>(rule.field), rule.size - 1}, token,
            (rule.flags & kPadded) ? ' ' : '\0');
    return rc::kOk;
}

int readHexBytes(OptionValue& value, const ValueRule& rule) {
    nextToken(value, kUpper);
    std::string_view digits = fieldText(value.token);
    auto isHexadecimal = [](char digit) { return hctouc(digit) != kNotHexadecimal; };
    if (digits.size() != 2 * rule.size ||
        !std::all_of(digits.begin(), digits.end(), isHexadecimal)) {
        return rc::kOptionBadValue;
    }
    for (size_t i = 0; i < rule.size; ++i) {
        static_cast<uint8_t*>(rule.field)[i] = hcpairtouc(digits[2 * i], digits[2 * i + 1]);
    }
    return rc::kOk;
}

}  // namespace rule
