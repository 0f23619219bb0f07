// The words of option lines: tokens, yes/no answers, abbreviations and letter case.
#pragma once

#include <span>
#include <string_view>

#include "common/bytes.h"

/// The size of a buffer for a line of an options file, and so for any of its tokens.
inline constexpr size_t kOptionLineSize = 1024;

/// What separates tokens.
inline constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";

/// Copies the next run of characters that are not white space and leaves `cursor` behind it.
/// Returns where the token starts; at the end of the line the token is empty. Both tokenizers cut a
/// token that does not fit, so give them room for the whole line.
const char* GetToken(const char*& cursor, std::span<char> token);

/// As GetToken, but a token may stand in double quotes or apostrophes, which are removed.
/// Returns 0, or rc::kBadQuote for a quote that is never closed or stands inside a bare token.
int GetQuotedToken(const char*& cursor, std::span<char> token);

inline constexpr int kNotAToggle = -9999;

/// Upper-cases `word` and returns `yes` or `no` for what it says, else kNotAToggle.
int utilParseToggle(char* word, int yes, int no);

/// Whether `word` is a leading part of `keyword` of at least `minimum` characters. Case matters.
bool Abbrev(std::string_view word, std::string_view keyword, size_t minimum);

void StrUpper(char* text);
void StrLower(char* text);
void MemUpper(MutableBytes text);
