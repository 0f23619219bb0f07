// Builds trace lines and the error-log lines that are traced too.
#include "services/trace.h"

#include "common/text.h"
#include "services/error_log.h"
#include "services/message_output.h"
#include "services/repository_format.h"
#include "services/trace_file.h"
#include "services/trace_timing.h"

uint8_t Trace[tr::kClassCount];

namespace {

// The text of one call. It also brings errno back at the end of that call.
struct Line {
    KeptErrno kept;
    char buffer[kMessageBufferSize];
    TextWriter writer{buffer};

    // A line that had to be cut still ends, so that the next one starts at the margin.
    std::string_view text() {
        if (!writer.ok()) buffer[writer.size() - 1] = '\n';
        return writer.text();
    }
};

void appendPrefix(TextWriter& writer, const TraceSite& site) {
    if (!tracing(tr::kPrefix)) return;
    const char* slash = strrchr(site.file, '/');
    writer.format("%-10s(%4u): ", slash ? slash + 1 : site.file, site.line);
}

bool isTraced(tr::Classes classes) { return tracing(classes) && isTraceFileOpen(); }

// A log line is traced under its own classes and under ERROR.
bool isLogLineTraced(const TraceSite& site) {
    return isTraced(site.classes) || isTraced(tr::kError);
}

int writeTraceLine(const TraceSite& site, std::string_view text, TimeLine timeLine) {
    if (tracing(tr::kInstr)) trPrintTime(timeLine);
    if (tracing(tr::kPrefix)) {
        Line prefix;
        appendPrefix(prefix.writer, site);
        OutTSTrMessage(prefix.text());
        OutTrMessage(text);
    } else {
        OutTSTrMessage(text);
    }
    return text.size();
}

// Returns the result of LogMsg.
int writeLogLine(const TraceSite& site, std::string_view text) {
    Line line;
    appendPrefix(line.writer, site);
    line.writer.append(text);
    int result = LogMsg(line.text().data());
    if (isLogLineTraced(site)) OutTSTrMessage(line.text());
    return result;
}

}  // namespace

int trPrintf(const TraceSite& site, const char* format, ...) {
    if (!isTraced(site.classes)) return 0;
    Line line;
    va_list arguments;
    va_start(arguments, format);
    line.writer.vformat(format, arguments);
    va_end(arguments);
    return writeTraceLine(site, line.text(), TimeLine::plain);
}

int trLogPrintf(const TraceSite& site, const char* format, ...) {
    Line line;
    va_list arguments;
    va_start(arguments, format);
    line.writer.vformat(format, arguments);
    va_end(arguments);
    writeLogLine(site, line.text());
    return isTraceFileOpen() ? static_cast<int>(line.text().size()) : 0;
}

void trPrint(const char* format, ...) {
    if (!isTraceFileOpen()) return;
    Line line;
    va_list arguments;
    va_start(arguments, format);
    line.writer.vformat(format, arguments);
    va_end(arguments);
    OutTrMessage(line.text());
}

int trNlsVPrintf(const TraceSite& site, unsigned number, Inserts inserts) {
    if (!isTraced(site.classes)) return 0;
    KeptErrno kept;
    char text[kMessageBufferSize];
    int length = nlvsprintf(text, number, inserts);
    writeTraceLine(site, text, TimeLine::fromRepository);
    return length;
}

int trNlsLogVPrintf(const TraceSite& site, unsigned number, Inserts inserts) {
    KeptErrno kept;
    char text[kMessageBufferSize];
    int length = formatUnlogged(text, number, inserts);
    if (number < kFirstTraceMessage) {
        if (isLogLineTraced(site)) writeTraceLine(site, text, TimeLine::plain);
        return length;
    }
    int failure = writeLogLine(site, text);
    if (!isTraceFileOpen()) return 0;
    return failure != 0 ? -failure : length;
}
