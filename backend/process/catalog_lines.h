// Output whose words come from the message catalogs.
#pragma once

#include <charconv>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

#include "vek/sqlca.h"

/// The tokens of a message; those after the fifteenth are dropped.
using Tokens = std::initializer_list<std::string_view>;

/// The room that a formatted message gets, with its terminator.
inline constexpr size_t kMessageSize = 1024;

/// The line width of the messages that are broken into lines.
inline constexpr int kMessageWidth = 79;

/// A number as a decimal token: `sendMessage(kRowCount, 1, {NumberText(rows)})`.
class NumberText {
public:
    explicit NumberText(int64_t value)
        : size_(std::to_chars(digits_, digits_ + sizeof digits_, value).ptr - digits_) {}
    operator std::string_view() const { return {digits_, size_}; }

private:
    char digits_[20];
    size_t size_;
};

/// Puts a message number and its tokens into `ca`, and 8 bytes of `sqlerrp` unless that is null.
void clp_prep_sqlca(sqlca* ca, int32_t message, const char* sqlerrp, Tokens tokens);

/// Formats a message of the back end's own catalog into `text`, terminated, and returns it.
std::string_view formatMessage(std::span<char> text, int32_t message, Tokens tokens = {},
                               int width = 0);

/// Formats such a message into the line buffer and sends it; it is not the last line.
int sendMessage(int32_t message, int catmsg, Tokens tokens = {});

/// Sends the text of the command's own SQLCA.
int sendSqlcaText();
