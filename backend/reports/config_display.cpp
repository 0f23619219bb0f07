// The request list and the line walker of the configuration displays.

#include "backend/reports/config_display.h"

#include <algorithm>

#include "backend/process/trace.h"

// Turns stored configuration values into report lines. A ConfigDisplay ties three things together:
// the tokens to request, the lines to print and the work area that holds the values. The order and
// sizes of the lines fix where each value lies, so valueOf() serves both the request entries and
// print(). skip() takes tokens out of both.
void form::writeHex(TextWriter& out, MutableBytes value) {
    out.format("0x%-4.4x", storedAs<uint16_t>(value));
}

void form::writeText(TextWriter& out, MutableBytes value) { out.append(fieldText(asText(value))); }

// Any other value adds no text and leaves only a trace record, under the function number of the
// caller.
void form::writeAccessOrRestart(TextWriter& out, Bytes value, uint8_t traceFunction) {
    constexpr uint8_t kUnknownValueProbe = 4;
    switch (storedAs<uint16_t>(value)) {
        case 1: out.append("ACCESS"); break;
        case 2: out.append("RESTART"); break;
        default: tracePoint(traceFunction).error(kUnknownValueProbe, value);
    }
}

// Matches one signature and does not compare levels: any other, even a lower one, gives false.
bool isOlderServer() {
    constexpr std::string_view kOlderSignature = "SQL02010";
    return sqlomcpi(clpbGlob.srv_signature, kOlderSignature.data(), kOlderSignature.size()) == 0;
}

ConfigDisplay::ConfigDisplay(std::span<const uint16_t> tokens, std::span<const ConfigLine> lines,
                             MutableBytes workArea)
    : tokens_(tokens), lines_(lines), workArea_(workArea) {
    // The entries point into the work area, which must outlive them.
    for (size_t i = 0; i < tokens.size(); ++i) entries_[i] = {tokens[i], valueOf(tokens[i]).data()};
}

// Only the entry is overwritten; tokens_ keeps the token, so isSkipped() can still find its place.
void ConfigDisplay::skip(std::initializer_list<uint16_t> tokens) {
    for (uint16_t token : tokens) entries_[indexOf(token)].token = kSkippedToken;
}

// Adds up the sizes of the lines before the token: after forms of 2 and 4 bytes the third value
// starts at 6. For an unlisted token the result is whatever follows the last line's value.
MutableBytes ConfigDisplay::valueOf(uint16_t token) const {
    size_t offset = 0;
    for (const ConfigLine& line : lines_) {
        if (line.token == token) return workArea_.subspan(offset, line.form.size);
        offset += line.form.size;
    }
    return workArea_.subspan(offset);
}

int ConfigDisplay::print(Report& report) const {
    for (const ConfigLine& line : lines_) {
        if (!report.ok()) break;
        // A condition that does not hold drops the line, or leaves a blank one if elseBlank is
        // set.
        if (line.condition.holds != nullptr && !line.condition.holds(*this)) {
            if (line.condition.elseBlank) report.blank();
        } else if (line.token == 0) {
            report.message(line.message, {}, line.catmsg);
        } else if (!isSkipped(line.token)) {
            char text[kMessageSize + 1];
            TextWriter out(text);
            line.form.write(out, valueOf(line.token));
            report.value(line.message, out.text(), line.form.isLong, line.catmsg);
        }
    }
    return report.close(kEndsGroup);
}

bool ConfigDisplay::isSkipped(uint16_t token) const {
    return entries_[indexOf(token)].token == kSkippedToken;
}

// The token must be in the list; otherwise the result is tokens_.size(), which is no entry's
// index.
size_t ConfigDisplay::indexOf(uint16_t token) const {
    return std::find(tokens_.begin(), tokens_.end(), token) - tokens_.begin();
}
