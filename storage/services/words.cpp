// Tokenizers and word tests for option lines.
#include "services/words.h"

#include <algorithm>
#include <cctype>

#include "common/text.h"
#include "services/return_codes.h"

namespace {

constexpr std::string_view yesToggles[] = {
    "YES", "YE", "Y",    "YUP",         "TRUE", "T",   "ON",        "YOUBETCHA", "OUI", "SI",
    "JA",  "1",  "COOL", "AFFIRMATIVE", "10-4", "WAY", "EXCELLENT", "BODACIOUS", "SURE"};
constexpr std::string_view noToggles[] = {"NO",  "N",      "NOPE",     "FALSE", "F",
                                          "OFF", "OF",     "NOWAYMAN", "NON",   "NEIN",
                                          "0",   "UNCOOL", "NEGATIVE", "BOGUS"};

bool isListed(std::span<const std::string_view> list, std::string_view word) {
    return std::find(list.begin(), list.end(), word) != list.end();
}

bool isWhiteSpace(char c) { return kWhiteSpace.find(c) != std::string_view::npos; }
bool isQuote(char c) { return c == '"' || c == '\''; }

// Moves the cursor to the first character that `ends` accepts, or to the end of the line, and
// returns what it passed.
template <typename Test>
std::string_view takeUntil(const char*& cursor, Test ends) {
    const char* start = cursor;
    while (*cursor != '\0' && !ends(*cursor)) ++cursor;
    return {start, cursor};
}

void skipWhiteSpace(const char*& cursor) {
    while (isWhiteSpace(*cursor)) ++cursor;
}

}  // namespace

const char* GetToken(const char*& cursor, std::span<char> token) {
    skipWhiteSpace(cursor);
    const char* start = cursor;
    copyText(token, takeUntil(cursor, isWhiteSpace));
    return start;
}

int GetQuotedToken(const char*& cursor, std::span<char> token) {
    skipWhiteSpace(cursor);
    if (isQuote(*cursor)) {
        char quote = *cursor++;
        copyText(token, takeUntil(cursor, [quote](char c) { return c == quote; }));
        if (*cursor != quote) return rc::kBadQuote;
        ++cursor;
        return rc::kOk;
    }
    copyText(token, takeUntil(cursor, [](char c) { return isWhiteSpace(c) || isQuote(c); }));
    if (!isQuote(*cursor)) return rc::kOk;
    ++cursor;
    return rc::kBadQuote;
}

int utilParseToggle(char* word, int yes, int no) {
    StrUpper(word);
    if (isListed(yesToggles, word)) return yes;
    return isListed(noToggles, word) ? no : kNotAToggle;
}

bool Abbrev(std::string_view word, std::string_view keyword, size_t minimum) {
    return !word.empty() && word.size() >= minimum && slice(keyword, 0, word.size()) == word;
}

void StrUpper(char* text) { MemUpper({reinterpret_cast<uint8_t*>(text), strlen(text)}); }

void StrLower(char* text) {
    for (; *text != '\0'; ++text) *text = tolower(static_cast<unsigned char>(*text));
}

void MemUpper(MutableBytes text) {
    for (uint8_t& byte : text) byte = toupper(byte);
}
