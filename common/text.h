// Texts in fixed fields: bounded reading, copying and building. Nothing here allocates, depends on
// the locale or touches a byte outside the field it is given.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <span>
#include <string_view>

#include "common/bytes.h"

/// The text of a field: up to its terminator, or the whole field when it has none.
inline std::string_view fieldText(std::span<const char> field) {
    return {field.data(), field.empty() ? 0 : strnlen(field.data(), field.size())};
}

inline const char* textOrEmpty(const char* text) { return text ? text : ""; }

inline bool isTerminated(std::span<const char> field) {
    return fieldText(field).size() < field.size();
}

/// Copies a text and its terminator. Returns false when the text had to be cut to fit.
inline bool copyText(std::span<char> field, std::string_view text) {
    if (field.empty()) return false;
    size_t count = text.size() < field.size() ? text.size() : field.size() - 1;
    if (count > 0) memmove(field.data(), text.data(), count);
    field[count] = '\0';
    return count == text.size();
}

/// Fills a whole field with a text and then `padding`. Returns false when the text was cut.
inline bool padText(std::span<char> field, std::string_view text, char padding = ' ') {
    size_t count = text.size() < field.size() ? text.size() : field.size();
    if (count > 0) memmove(field.data(), text.data(), count);
    for (char& unused : field.subspan(count)) unused = padding;
    return count == text.size();
}

constexpr char upperAscii(char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }
constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }

constexpr bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (upperAscii(a[i]) != upperAscii(b[i])) return false;
    }
    return true;
}

/// Up to `count` characters from `start` on; empty when `start` lies beyond the text.
constexpr std::string_view slice(std::string_view text, size_t start, size_t count = SIZE_MAX) {
    if (start > text.size()) return {};
    size_t rest = text.size() - start;
    return {text.data() + start, count < rest ? count : rest};
}

constexpr std::string_view trimRight(std::string_view text, std::string_view blanks = " ") {
    return slice(text, 0, text.find_last_not_of(blanks) + 1);
}

constexpr std::string_view trim(std::string_view text, std::string_view blanks = " ") {
    return trimRight(slice(text, text.find_first_not_of(blanks)), blanks);
}

/// Builds a text in a non-empty buffer, which stays terminated. What does not fit is cut.
class TextWriter {
public:
    explicit TextWriter(std::span<char> buffer) : buffer_(buffer) { buffer_[0] = '\0'; }

    /// False once anything has been cut.
    bool ok() const { return ok_; }
    size_t size() const { return size_; }
    std::string_view text() const { return {buffer_.data(), size_}; }

    TextWriter& append(std::string_view text) {
        copyText(buffer_.subspan(size_), text);
        return advance(text.size());
    }

    TextWriter& append(char c, size_t count = 1) {
        size_t start = size_;
        advance(count);
        memset(&buffer_[start], c, size_ - start);
        return *this;
    }

    [[gnu::format(printf, 2, 3)]] TextWriter& format(const char* pattern, ...) {
        va_list arguments;
        va_start(arguments, pattern);
        vformat(pattern, arguments);
        va_end(arguments);
        return *this;
    }

    [[gnu::format(printf, 2, 0)]] TextWriter& vformat(const char* pattern, va_list arguments) {
        int length = vsnprintf(&buffer_[size_], buffer_.size() - size_, pattern, arguments);
        if (length < 0) ok_ = false;
        return advance(length < 0 ? 0 : length);
    }

private:
    TextWriter& advance(size_t wanted) {
        size_t room = buffer_.size() - 1 - size_;
        if (wanted > room) ok_ = false;
        size_ += wanted < room ? wanted : room;
        buffer_[size_] = '\0';
        return *this;
    }

    std::span<char> buffer_;
    size_t size_ = 0;
    bool ok_ = true;
};
