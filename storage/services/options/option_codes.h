// What reading an option can give besides 0. The API translates these into its own codes.
#pragma once

namespace option_rc {
inline constexpr int kNoListMemory = 1;  ///< while the local file systems are added to the domain
inline constexpr int kCannotOpen = 12;
inline constexpr int kUnknownKeyword = 13;
inline constexpr int kBadValue = 14;  ///< also a keyword in a file that does not accept it
inline constexpr int kNoMemory = 15;
inline constexpr int kPatternTooComplex = 16;
inline constexpr int kPatternUnfinished = 17;
inline constexpr int kNoSeparatorAfterDots = 18;
inline constexpr int kNoSeparatorBeforeDots = 19;
inline constexpr int kNoStanza = 20;
inline constexpr int kNoServerAddress = 21;
inline constexpr int kSameNodeName = 22;  ///< the user's NODENAME is the one already in force
inline constexpr int kBadQuote = 26;
}  // namespace option_rc
