// Opens the message repository and reads messages from it.
#include "services/repository.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "services/error_log.h"
#include "services/local_format.h"
#include "services/message_cache.h"
#include "services/repository_format.h"
#include "services/return_codes.h"
#include "services/trace.h"

// Finds messages by number and delivers each as one text with its identifier. nlinit opens the
// file, checks its control record and selects the default formats; GetMsg then asks the cache and,
// on a miss, goes through ReadIndex and ReadMsg and caches the result. They share the descriptor
// in repos, where a negative value means closed. Failures are told through reportFixedText with
// texts built into the code, so that telling them needs no repository.
OutputHook NLS_OUT_ARRAY[9];

namespace {

int repos = -1;
// Points to the caller's string, which must stay valid until nlterm or the next nlinit.
const char* reposName;
ControlRecord control;

// Reads exactly `bytes` at `offset` and moves the offset behind them.
bool readAt(off_t& offset, MutableBytes bytes) {
    // A call interrupted by a signal is repeated. A short count, as at the end of the file, is a
    // failure.
    ssize_t count = TEMP_FAILURE_RETRY(pread(repos, bytes.data(), bytes.size(), offset));
    offset += bytes.size();
    return count == static_cast<ssize_t>(bytes.size());
}

// A kind whose flag is set is left as it is; the others come from the control record. The first
// invalid one ends the work, so later kinds are not selected.
int applyDefaultFormats() {
    if (!date_flag && !selectDateFormat(control.dateFormat)) {
        reportFixedText("QMT0117E NLInit: Invalid default date format.\n");
        return rc::kBadDefaultDateFormat;
    }
    if (!time_flag && !selectTimeFormat(control.timeFormat)) {
        reportFixedText("QMT0111E NLInit: Invalid default time format.\n");
        return rc::kBadDefaultTimeFormat;
    }
    if (!number_flag && !selectNumberFormat(control.numberFormat)) {
        reportFixedText("QMT0112E NLInit: Invalid default number format.\n");
        return rc::kBadDefaultNumberFormat;
    }
    return rc::kOk;
}

int readControlRecord() {
    off_t offset = 0;
    if (!readAt(offset, mutableBytesOf(control))) {
        reportFixedText(
            "QMT0103E NLInit: Error trying to read header record from message repository '%s'.\n",
            reposName);
        return rc::kRepositoryUnreadable;
    }
    if (fieldText(control.magic) != kRepositoryMagic) {
        reportFixedText("QMT0113E NLInit: Message repository '%s' has an invalid control record.\n",
                        reposName);
        return rc::kNotARepository;
    }
    return applyDefaultFormats();
}

// The number of the record at which a message starts; 0 when there is none.
unsigned ReadIndex(unsigned number) {
    // Stays 0 for message 0, which has no index entry and so ends in the not-found report.
    be16 record = 0;
    if (number > 0) {
        // Message 10, for example, has its entry at 64 + 9 * 2 = 82.
        off_t offset = indexOffset(number);
        trPrintf(tr::kNls, "ReadIndex: indexOffset = %u\n", static_cast<unsigned>(offset));
        if (!readAt(offset, mutableBytesOf(record))) {
            reportFixedText(
                "QMT0105E ReadIndex: Error trying to read index for message %u from repository "
                "'%s'.\n",
                number, reposName);
            return 0;
        }
        trPrintf(tr::kNls, "ReadIndex: msgIndex = %u\n", record.get());
    }
    if (record == 0) {
        reportFixedText("QMT0106E ReadIndex: Message index not found for message %u.\n", number);
    }
    return record;
}

bool reportUnreadable(const char* identifier, const char* piece, unsigned number) {
    reportFixedText("%s ReadMsg: Error trying to read %s for message %u from repository '%s'.\n",
                    identifier, piece, number, reposName);
    return false;
}

void traceSegment(const SegmentHeader& header) {
    trPrintf(tr::kNls, "ReadMsg: Msg hdr = %04hX : %.2X%.2X\n", header.bits.get(),
             header.bits.bytes[0], header.bits.bytes[1]);
    trPrintf(tr::kNls, "ReadMsg: Severity = %X, Length = %d, resplen= %d\n", header.severity(),
             static_cast<int>(header.textLength()), static_cast<int>(header.responseLength()));
}

// Joins the segments of a message behind its identifier. One too long for the buffer is unreadable.
bool ReadMsg(unsigned number, unsigned record, FetchedMessage& message) {
    // Records count from 1, so 0 must not get here; record 3 starts at byte 128.
    unsigned long start = (record - 1) * kRepositoryRecordSize;
    trPrintf(tr::kNls, "ReadMsg: recOffset = %lu (%lX)\n", start, start);
    off_t offset = start;
    char identifier[kIdentifierLength + 1] = "";
    uint8_t textBytes[kMessageBufferSize - 1];
    ByteWriter text(textBytes);
    SegmentHeader header;
    do {
        // Segments lie back to back: the three reads of a round leave offset at the next header. A
        // header of C014 (hex) says that more follow, severity 4, no response and 20 text bytes.
        if (!readAt(offset, mutableBytesOf(header))) {
            return reportUnreadable("QMT0107E", "header", number);
        }
        traceSegment(header);
        uint8_t response[SegmentHeader::kMaxResponse];  // nothing here prompts, so it goes unused
        // The read is still needed to bring offset to the text. The length has three bits, so it
        // cannot exceed the 7 bytes of the buffer.
        if (!readAt(offset, {response, header.responseLength()})) {
            return reportUnreadable("QMT0119E", "response string", number);
        }
        // The first segment that is severe enough makes the identifier, and later ones leave it
        // alone. Message 101 with severity 4 gets "QMT0101I ".
        if (header.severity() >= kIdentifiedSeverity && identifier[0] == '\0') {
            TextWriter(identifier)
                .format("QMT%04u%c ", number, kSeverityLetters[header.severity()]);
            trPrintf(tr::kNls, "ReadMsg: prefixLen = %d\n", static_cast<int>(strlen(identifier)));
        }
        if (!readAt(offset, text.reserve(header.textLength())) || !text.ok()) {
            return reportUnreadable("QMT0108E", "text", number);
        }
    } while (header.more());

    TextWriter whole(message.bytes);
    // A text that fitted textBytes can still be too long here, with the identifier in front.
    if (!whole.append(identifier).append(asText(text.written())).ok()) {
        return reportUnreadable("QMT0108E", "text", number);
    }
    // The header is that of the last segment, which therefore decides the severity.
    message.severity = header.severity();
    message.identifierLength = strlen(identifier);
    message.length = whole.size();
    return true;
}

}  // namespace

void reportFixedText(const char* format, ...) {
    char text[kMessageBufferSize];
    va_list arguments;
    va_start(arguments, format);
    TextWriter(text).vformat(format, arguments);
    va_end(arguments);
    if (OutputHook hook = NLS_OUT_ARRAY[kErrorHook]) {
        hook(text);
    } else {
        printf("%s", text);
    }
    // The text can contain a path with percent signs, so it is passed as an argument and not as
    // the format.
    trPrintf(tr::kNls, "%s", text);
}

int nlinit(const char* repositoryPath, unsigned messagesToCache, const char* errorLogPath) {
    reposName = repositoryPath;
    errorLogName = errorLogPath;
    resetMessageCache(messagesToCache);
    // While a repository is open, a call replaces only the names and the cache.
    if (repos >= 0) return rc::kOk;

    repos = open(reposName, O_RDONLY | O_CLOEXEC);
    if (repos < 0) {
        reportFixedText("QMT0101E NLInit: Unable to open message repository '%s'.\n", reposName);
        return rc::kRepositoryNotOpened;
    }
    int result = readControlRecord();
    if (result != rc::kOk) {
        close(repos);
        // A negative value lets a later nlinit try again and keeps nlterm from closing the
        // descriptor twice.
        repos = -1;
        resetMessageCache(messagesToCache);
    }
    return result;
}

void nlterm() {
    if (repos >= 0) close(repos);
    repos = -1;
    reposName = nullptr;
    errorLogName = nullptr;
    resetMessageCache(0);
    forgetLogHistory();
}

void nlDefaultFormats() {
    // With the flags cleared, applyDefaultFormats selects all three kinds again. If no repository
    // is open, that is left to the next nlinit that opens one.
    date_flag = time_flag = number_flag = false;
    if (repos >= 0) applyDefaultFormats();
}

bool GetMsg(unsigned number, FetchedMessage& message) {
    trPrintf(tr::kNls, "Searching for message number: %d\n", number);
    if (findCachedMessage(number, message)) return true;
    if (repos < 0) {
        trPrintf(tr::kNls, "assert(repos != NULL) failed\n");
        return false;
    }
    unsigned record = ReadIndex(number);
    // A record of 0 must stop here, because ReadMsg subtracts 1 from it. Both functions have
    // already reported their failure.
    if (record == 0 || !ReadMsg(number, record, message)) return false;
    // A message that cannot be cached counts as not fetched, although it has been read.
    if (cacheMessage(number, message)) return true;
    reportFixedText("QMT0109E ReadMsg: Insufficient memory for allocation of message structure.\n");
    return false;
}
