// What the two configuration displays share: asking for a list of parameters, and printing them by
// a table of lines.
#pragma once

#include <cstdint>
#include <span>

#include "backend/reports/report.h"
#include "vek/admin_config.h"

class ConfigDisplay;

/// How a parameter's value is stored and how it reads.
struct ConfigForm {
    uint16_t size;
    void (*write)(TextWriter& out, MutableBytes value);
    bool isLong = false;  ///< the line's message is a pattern
};

/// Which servers a line is for.
struct ConfigCondition {
    bool (*holds)(const ConfigDisplay& display) = nullptr;  ///< null: all
    bool elseBlank = false;  ///< a blank line ends the group in its place
};

/// A line is left out when its token was skipped.
struct ConfigLine {
    int32_t message;
    uint16_t token;  ///< 0: the line has no value
    ConfigForm form;
    int catmsg = kInGroup;
    ConfigCondition condition = {};
};

/// The number that a value holds.
template <typename T>
T storedAs(Bytes value) {
    return ByteReader(value).read<BigEndian<T>>();
}

namespace form {

template <typename T>
inline constexpr ConfigForm kNumber{sizeof(T), [](TextWriter& out, MutableBytes value) {
                                        out.append(NumberText(storedAs<T>(value)));
                                    }};

inline constexpr ConfigForm kU16 = kNumber<uint16_t>;
inline constexpr ConfigForm kI16 = kNumber<int16_t>;
inline constexpr ConfigForm kU32 = kNumber<uint32_t>;
inline constexpr ConfigForm kI32 = kNumber<int32_t>;

/// A 32-bit value of which only the low 16 bits are shown.
inline constexpr ConfigForm kLowHalfOfU32{
    sizeof(uint32_t), [](TextWriter& out, MutableBytes value) {
        out.append(NumberText(static_cast<uint16_t>(storedAs<uint32_t>(value))));
    }};

/// A 16-bit value that reads as the word that `word` picks for it.
template <const char* (*word)(uint16_t)>
inline constexpr ConfigForm kWord{sizeof(uint16_t), [](TextWriter& out, MutableBytes value) {
                                      out.append(word(storedAs<uint16_t>(value)));
                                  }};

constexpr const char* yesOrNo(uint16_t value) { return value != 0 ? "YES" : "NO"; }
constexpr const char* onOrOff(uint16_t value) { return value != 0 ? "ON" : "OFF"; }
inline constexpr ConfigForm kYesNo = kWord<yesOrNo>;
inline constexpr ConfigForm kOnOff = kWord<onOrOff>;

void writeHex(TextWriter& out, MutableBytes value);
void writeText(TextWriter& out, MutableBytes value);

inline constexpr ConfigForm kHex{sizeof(uint16_t), writeHex};
constexpr ConfigForm text(uint16_t size) { return {size, writeText}; }
constexpr ConfigForm longText(uint16_t size) { return {size, writeText, true}; }

/// "ACCESS" for 1 and "RESTART" for 2. Any other value is traced and reads as nothing.
void writeAccessOrRestart(TextWriter& out, Bytes value, uint8_t traceFunction);

}  // namespace form

/// The bytes that the values of these lines take.
constexpr size_t valueBytes(std::span<const ConfigLine> lines) {
    size_t total = 0;
    for (const ConfigLine& line : lines) total += line.form.size;
    return total;
}

/// Tells whether the attached server is of the release that lacks the newest parameters.
bool isOlderServer();

class ConfigDisplay {
public:
    static constexpr size_t kMaxTokens = 62;

    /// Lists `tokens` with room for their values in the zeroed `workArea`, in the order of the
    /// lines. Tokens that no line shows share what is left of it.
    ConfigDisplay(std::span<const uint16_t> tokens, std::span<const ConfigLine> lines,
                  MutableBytes workArea);

    uint16_t count() const { return tokens_.size(); }
    ConfigEntry* entries() { return entries_; }

    /// Takes parameters out of the request and the display.
    void skip(std::initializer_list<uint16_t> tokens);

    MutableBytes valueOf(uint16_t token) const;

    /// Prints the lines and the closing line.
    int print(Report& report) const;

private:
    bool isSkipped(uint16_t token) const;
    size_t indexOf(uint16_t token) const;

    std::span<const uint16_t> tokens_;
    std::span<const ConfigLine> lines_;
    MutableBytes workArea_;
    ConfigEntry entries_[kMaxTokens];
};
