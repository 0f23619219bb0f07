// Formats messages for the callers and logs the serious ones.
#include "services/message_output.h"

#include <algorithm>
#include <cctype>

#include "services/error_log.h"
#include "services/message_text.h"
#include "services/repository.h"
#include "services/repository_format.h"

char msgBuffer[kMessageBufferSize];

namespace {

constexpr std::string_view kUnknownText = "?????";
constexpr std::string_view kUnknownIdentifier = "QMT0000X";

// What a placeholder begins with and how long it is, in the order in which they are tried.
struct Placeholder {
    std::string_view start;
    size_t length;
};
constexpr Placeholder kPlaceholders[] = {{"'%", 4}, {"'@", 6}, {"@", 4}, {"%", 2}, {"''", 2}};

// The length of the placeholder or control character at the front of `text`; 0 for neither.
size_t unwantedLength(std::string_view text) {
    if (iscntrl(static_cast<unsigned char>(text.front()))) return 1;
    for (const Placeholder& placeholder : kPlaceholders) {
        if (slice(text, 0, placeholder.start.size()) == placeholder.start) {
            return placeholder.length;
        }
    }
    return 0;
}

// A blank is held back until the next character shows that it is neither doubled nor before a ".".
void appendCleaned(TextWriter& output, std::string_view text) {
    bool blankHeld = false;
    while (!text.empty()) {
        if (size_t unwanted = unwantedLength(text)) {
            text = slice(text, unwanted);
            continue;
        }
        char c = text.front();
        text.remove_prefix(1);
        if (blankHeld && c != '.' && c != ' ') output.append(' ');
        blankHeld = c == ' ';
        if (!blankHeld) output.append(c);
    }
    if (blankHeld) output.append(' ');
}

// The length of the text without its identifier; -1 for a message that cannot be fetched.
int formatMessage(std::span<char> buffer, unsigned number, Inserts inserts, bool mayLog) {
    // An insert may lie in the caller's buffer, which is therefore filled last.
    char text[kMessageBufferSize];
    TextWriter output(text);
    FetchedMessage message;
    if (!GetMsg(number, message) ||
        !nlOrderInsert(output.append(message.identifier()), message.text(), inserts)) {
        copyText(buffer, "");
        return -1;
    }
    if (mayLog && message.severity >= kLoggedSeverity) LogMsg(text);
    copyText(buffer, output.text());
    return output.size() - message.identifierLength;
}

}  // namespace

int nlvsprintf(std::span<char> buffer, unsigned number, Inserts inserts) {
    return std::max(formatMessage(buffer, number, inserts, true), 0);
}

int formatUnlogged(std::span<char> buffer, unsigned number, Inserts inserts) {
    return std::max(formatMessage(buffer, number, inserts, false), 0);
}

const char* nlvmessage(unsigned number, Inserts inserts) {
    if (formatMessage(msgBuffer, number, inserts, true) < 0) copyText(msgBuffer, kUnknownText);
    return msgBuffer;
}

void nlapimsg(unsigned number, std::span<char> buffer) {
    char text[kMessageBufferSize];
    TextWriter wording(text);
    TextWriter output(buffer);
    FetchedMessage message;
    if (!GetMsg(number, message) ||
        !appendWording(wording.append(message.identifier()), message.text())) {
        output.append(kUnknownIdentifier).append(' ').append(kUnknownText);
        return;
    }
    // A text without an identifier may bring one of its own, after at most two characters.
    if (wording.text().find("QMT") > 2) output.append(kUnknownIdentifier);
    appendCleaned(output, wording.text());
}
