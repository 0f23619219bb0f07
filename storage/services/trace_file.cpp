// Opens and writes the trace file: a plain one that is appended to or, with TRACEMAX, a ring.
//
// A ring begins with a line that holds the next write position and the maximum size. Each entry is
// followed by an end marker, which the next entry overwrites. A file stays what it was opened as: a
// TRACEMAX that changes to 0 while a ring is open takes effect when the file is opened again.
#include "services/trace_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "common/text.h"
#include "messages/services.h"
#include "services/local_format.h"
#include "services/message_output.h"
#include "services/options.h"
#include "services/trace.h"
#include "services/trace_settings.h"
#include "services/trace_timing.h"
#include "services/words.h"

FILE* trOut;
char trName[81];

namespace {

unsigned long ringMaximum;  // of the open ring; 0 for a plain file

struct RingHeader {
    char magic[12];
    char position[12];  // decimal, like the maximum
    char maximum[10];
    char newLine;
};
static_assert(sizeof(RingHeader) == 35);

constexpr std::string_view kRingMagic = "VARN trace";
constexpr char kEndMarker[] = "\nend of data\n\n";
constexpr unsigned long kRingStart = sizeof(RingHeader);
constexpr unsigned long kRingRestart = kRingStart + 1;
constexpr unsigned long kRingSlack = 17;  // kept free behind an entry, for the marker
constexpr unsigned long kSmallestRing = 10240;

unsigned long ringSize() { return ringMaximum; }

unsigned long numberIn(std::span<const char> field) {
    char digits[16];
    copyText(digits, fieldText(field));
    return strtoul(digits, nullptr, 10);
}

// Where an existing ring goes on as one of `size` bytes; 0 when it has to begin anew.
unsigned long resumePosition(const RingHeader& header, unsigned long fileSize, unsigned long size) {
    unsigned long maximum = numberIn(header.maximum);
    unsigned long position = std::max(numberIn(header.position), kRingStart);
    bool fits = maximum >= kSmallestRing && maximum <= size && fileSize <= size;
    return fits && position <= fileSize ? position : 0;
}

// A file that is no ring but fits gets a header over its beginning; one too large is made anew.
FILE* openRing(const char* name) {
    unsigned long position = 0;
    FILE* file = fopen(name, "r+");
    if (file) {
        struct stat status {};
        RingHeader header{};
        if (fstat(fileno(file), &status) == 0 && status.st_size <= options.traceMax) {
            bool isRing = fread(&header, 1, sizeof header, file) > 0 &&
                          fieldText(header.magic).starts_with(kRingMagic);
            position =
                isRing ? resumePosition(header, status.st_size, options.traceMax) : kRingStart;
        }
        if (position == 0) fclose(file);
    }
    if (position == 0) {
        file = fopen(name, "w+");
        if (file == nullptr) return nullptr;
        position = kRingStart;
    }
    ringMaximum = options.traceMax;
    rewind(file);
    fprintf(file, "%-12s%-12lu%-10lu\n", kRingMagic.data(), position, ringSize());
    fseek(file, position, SEEK_SET);
    return file;
}

// Makes room for `size` bytes, wrapping if need be, and returns the position behind them.
unsigned long ckwrap(size_t size) {
    unsigned long position = std::max(ftell(trOut), 0L);
    if (position + size + kRingSlack > ringSize()) {
        if (position < ringSize()) {
            fprintf(trOut, "%*s", static_cast<int>(ringSize() - position), "");
        }
        position = kRingRestart;
    }
    fseek(trOut, offsetof(RingHeader, position), SEEK_SET);
    fprintf(trOut, "%-12lu", position + size);
    fseek(trOut, position, SEEK_SET);
    return position + size;
}

void endTracingOnFailure() {
    if (fflush(trOut) == 0 && !ferror(trOut)) return;
    char trTmp[sizeof trName];
    copyText(trTmp, trName);
    trReset();
    nlprintf(msg::kTraceFileUnwritable, trTmp);
}

void writeEntry(std::string_view stamp, std::string_view text) {
    if (!isTraceFileOpen()) return;
    unsigned long end = ringSize() != 0 ? ckwrap(stamp.size() + text.size()) : 0;
    fwrite(stamp.data(), 1, stamp.size(), trOut);
    fwrite(text.data(), 1, text.size(), trOut);
    if (ringSize() != 0) {
        fputs(kEndMarker, trOut);
        fseek(trOut, end, SEEK_SET);
    }
    endTracingOnFailure();
}

void announceTraceFile() {
    nfDate now;
    dateLocal(now);
    DateText started = localText(now);
    trNlsPrintf(tr::kAlways, msg::kTraceFileName, trName);
    trNlsPrintf(tr::kAlways, msg::kTraceFileLimit, options.traceMax / kBytesPerKilobyte);
    trNlsPrintf(tr::kAlways, msg::kTraceStarted, started.date, started.time);
    trNlsPrintf(tr::kAlways, msg::kTraceVersion, "2", "1", "0.1");
}

}  // namespace

bool isTraceFileOpen() { return trOut != nullptr && trOut != stderr && trOut != stdout; }

void closeTraceFile() {
    if (isTraceFileOpen()) fclose(trOut);
    trOut = stderr;
    ringMaximum = 0;
    trName[0] = '\0';
}

unsigned long trRingSize() { return isTraceFileOpen() ? ringMaximum : 0; }

void trAdoptFile(FILE* file, unsigned long ringSize) {
    trOut = file;
    ringMaximum = file ? ringSize : 0;
}

void OutTrMessage(std::string_view text) { writeEntry("", text); }

void OutTSTrMessage(std::string_view text) {
    char buffer[64];
    TextWriter stamp(buffer);
    if (tracing(tr::kTimestamp)) {
        timeval now;
        tm local{};
        nfDate date;
        GetTod(now);
        localtime_r(&now.tv_sec, &local);
        dateConvert(local, date);
        DateText when = localText(date);
        stamp.append(when.date).append(' ').append(trimRight(when.time));
        stamp.format(".%04lu ", static_cast<unsigned long>(now.tv_usec / 1000));
    }
    if (tracing(tr::kPid)) stamp.format("[%.6u] ", static_cast<unsigned>(getpid()));
    if (stamp.size() > 0) stamp.append(": ");
    writeEntry(stamp.text(), text);
}

void trPrintStr(Bytes bytes, DumpMode mode) {
    if (!isTraceFileOpen()) return;
    KeptErrno kept;
    // A ring keeps one more byte behind a grouped dump, and takes only what fits into it whole.
    auto room = [&] { return dumpSize(bytes.size(), mode) + (mode == DumpMode::groupedHex); };
    while (ringSize() != 0 && !bytes.empty() && kRingRestart + room() + kRingSlack > ringSize()) {
        bytes = bytes.first(bytes.size() - 1);
    }
    unsigned long end = ringSize() != 0 ? ckwrap(room()) : 0;
    PrintStr(trOut, bytes, mode);
    if (ringSize() != 0) {
        if (mode == DumpMode::groupedHex) fputc('\n', trOut);
        fseek(trOut, end, SEEK_SET);
    }
    endTracingOnFailure();
}

int trBegin(const char* line) {
    char name[kOptionLineSize];
    bool lineFits = strlen(line) < kOptionLineSize;
    GetToken(line, name);
    if (!lineFits || strlen(name) >= sizeof trName) {
        nlprintf(msg::kTraceFileNameTooLong);
        return -1;
    }
    closeTraceFile();
    copyText(trName, name);
    if (strcmp(name, "STDOUT") == 0) {
        options.traceMax = 0;
        trOut = stdout;
    } else if (name[0] != '\0') {
        // The descriptor is not closed on exec: the trusted agent inherits it.
        trOut = options.traceMax != 0 ? openRing(name) : fopen(name, "a");
        if (trOut == nullptr) {
            nlprintf(msg::kTraceFileUnopened, name);
            trReset();
        }
    }
    announceTraceFile();
    return 0;
}

void trMaxLen(unsigned /*kilobytes*/) {
    if (isTraceFileOpen()) trBegin(trName);
}
