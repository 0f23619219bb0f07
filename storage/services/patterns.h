// Include and exclude patterns: "*" is any text within a directory level, "?" one character,
// "[a-c]" one of a class and "/.../" any number of levels. A pattern is compiled once and then run
// against whole names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/bytes.h"
#include "common/endian.h"

/// The characters that have a meaning in one system's paths; 0 where the system has none.
struct SpecialChars {
    char oneCharacter;
    char anyString;
    char separator;
    char driveSeparator;
    char classOpen;
    char classRange;
    char classClose;
    char escape;  ///< inside a class
    char dot;     ///< three of them stand for directory levels
    uint32_t relativeAtAnyDepth;
};
static_assert(sizeof(SpecialChars) == 16);

/// The path style of this platform, and its characters.
inline constexpr int kLocalPathStyle = 12;
inline constexpr SpecialChars specChars = {'?', '*', '/', 0, '[', '-', ']', '\\', '.', 1};

/// Heads a compiled pattern; its elements follow in the same block.
struct MatchCode {
    be16 minimumLength;  ///< no shorter name matches
    be16 choiceCount;    ///< elements that match a text of any length
};

/// The room that the option readers give a compiled pattern.
inline constexpr size_t kMaxMatchCodeSize = 2048;

/// Returns 0, or 109 for a style that is not known.
int mxSetSpecialChars(int style, SpecialChars& special);

/// Writes the MatchCode of a pattern and its size. Returns 0, 146 (it does not fit), 147 (the
/// pattern is unfinished), 148 (no separator after "...") or 149 (none before it).
int mxCompile(std::string_view pattern, MutableBytes output, uint32_t& length,
              const SpecialChars& special);

/// True when the whole name matches.
bool mxMatch(const MatchCode* code, std::string_view name, const SpecialChars& special);
