// What every report is written with.
#pragma once

#include <cstdint>
#include <string_view>

#include "backend/process/catalog_lines.h"
#include "backend/process/helpers.h"
#include "backend/process/replies.h"

/// The values of `catmsg` in a report.
inline constexpr int kInGroup = 0;
inline constexpr int kEndsGroup = 1;

/// The node types of a database manager count from 0; added to this base they give their names.
inline constexpr uint32_t kNodeTypes = 4;
inline constexpr int32_t kNodeTypeBase = 4036;

/// Tells whether a reply with this result went out and told of a success.
inline bool reportFollows(int replyResult) {
    return replyResult == kGoOn && commandSqlca().sqlcode == 0;
}

/// Sends the lines of a report. The first line that fails ends it: nothing more is sent and the
/// result stays, so one test can follow many lines.
class Report {
public:
    bool ok() const { return result_ == kGoOn; }
    int result() const { return result_; }

    /// Sends what stands in the line buffer.
    void send(int catmsg = kInGroup);

    void blank() { text("\n"); }
    void text(std::string_view line, int catmsg = kInGroup);
    [[gnu::format(printf, 2, 3)]] void row(const char* format, ...);
    void message(int32_t number, Tokens tokens = {}, int catmsg = kInGroup);

    /// A blank line and a message in a group of its own, as most reports begin.
    void title(int32_t number, Tokens tokens = {});

    /// A message for values too long to be tokens: each "%s" of its text takes the next value, and
    /// "%%" is a percent sign. All else, and a "%s" too many, is shown as it stands.
    void pattern(int32_t number, Tokens values, int catmsg = kInGroup);

    /// A line of one value, as a pattern when the value `isLong` and else as a message.
    void value(int32_t number, std::string_view shown, bool isLong, int catmsg);

    /// Sends the closing line and returns the report's result.
    int close(int catmsg);

private:
    int result_ = kGoOn;
};

/// The text of a message that serves as a value in another line.
class MessageText {
public:
    explicit MessageText(int32_t number, int width = 0) { formatMessage(text_, number, {}, width); }

    /// Cuts the text down to its first line.
    MessageText& firstLine() {
        clp_remove_newline(text_, false);
        return *this;
    }

    const char* c_str() const { return text_; }
    operator std::string_view() const { return text_; }

private:
    char text_[kMessageSize];
};

/// An application's status, added to this, is the message that names it. Status 0 has a message
/// of its own, as the sum for it is the second heading of the detailed application list.
inline constexpr int32_t kApplicationStatusBase = 5773;
inline constexpr int32_t kApplicationStatusZero = 5771;

/// The message that names a code: `base` plus the code.
inline MessageText codeText(int32_t base, uint32_t code) {
    bool isStatusZero = base == kApplicationStatusBase && code == 0;
    return MessageText(isStatusZero ? kApplicationStatusZero : static_cast<int32_t>(base + code),
                       kMessageWidth);
}

/// The text of a field without the blanks and tabs at its ends.
inline std::string_view strippedText(std::span<const char> field) {
    return trim(fieldText(field), " \t");
}
