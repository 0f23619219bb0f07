// Sending the lines of a report.

#include "backend/reports/report.h"

#include <cstdarg>

// Sends lines and messages and keeps the first failure in result_. text(), row() and pattern()
// fill the line buffer even after a failure, and the test in send() then holds back the sending.
// message() hands its number and tokens to sendMessage() instead.
void Report::send(int catmsg) {
    if (ok()) result_ = clp_send_msgline(catmsg, 0);
}

void Report::text(std::string_view line, int catmsg) {
    copyText(clpbGlob.msgline.text, line);
    send(catmsg);
}

void Report::row(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    newLine().vformat(format, arguments);
    va_end(arguments);
    send();
}

void Report::message(int32_t number, Tokens tokens, int catmsg) {
    if (ok()) result_ = sendMessage(number, catmsg, tokens);
}

void Report::title(int32_t number, Tokens tokens) {
    blank();
    message(number, tokens, kEndsGroup);
}

void Report::pattern(int32_t number, Tokens values, int catmsg) {
    MessageText format(number, kMessageWidth);
    TextWriter line = newLine();
    const auto* next = values.begin();
    // Values are copied whole and not scanned again. With the single value "A", "%s: 5%% %s"
    // becomes "A: 5% %s".
    for (std::string_view rest = format; !rest.empty();) {
        if (rest.starts_with("%s") && next != values.end()) {
            line.append(*next++);
            rest.remove_prefix(2);
        } else {
            line.append(rest.front());
            rest.remove_prefix(rest.starts_with("%%") ? 2 : 1);
        }
    }
    send(catmsg);
}

void Report::value(int32_t number, std::string_view shown, bool isLong, int catmsg) {
    if (isLong) {
        pattern(number, {shown}, catmsg);
    } else {
        message(number, {shown}, catmsg);
    }
}

int Report::close(int catmsg) {
    // After a failure no closing line goes out, and the caller gets that first result.
    if (ok()) result_ = sendClosingLine(catmsg);
    return result_;
}
