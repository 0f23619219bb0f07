// Messages from the repository, formatted for people. A message of severity "warning" or more is
// also appended to the error log; nothing is written to the terminal. A message that cannot be
// fetched gives an empty text and the length 0.
#pragma once

#include <span>

#include "services/message.h"

/// Holds any message, its identifier and its terminator included.
inline constexpr size_t kMessageBufferSize = 1024;

/// The last text of nlprintf or nlmessage.
extern char msgBuffer[kMessageBufferSize];

/// Receive the fixed texts that report a failure of the repository or the log. Only the entry
/// kErrorHook is called; while it is null those texts go to standard output.
using OutputHook = int (*)(const char* text);
inline constexpr size_t kErrorHook = 6;
extern OutputHook NLS_OUT_ARRAY[9];

/// Opens the repository unless it is open already, empties the cache of `messagesToCache` entries
/// and names the error log (null: none). Both paths are kept as pointers. Returns 0 or 610-615.
int nlinit(const char* repositoryPath, unsigned messagesToCache, const char* errorLogPath);

/// Closes the repository, empties the cache and forgets both paths and what the error log went
/// through (its pruning, a failure reported): the next nlinit begins as the first of a process.
void nlterm();

/// Formats a message into `buffer`, cut to fit, and returns its length without the identifier.
int nlvsprintf(std::span<char> buffer, unsigned number, Inserts inserts);

/// The same without the copy to the error log, for callers that decide that themselves.
int formatUnlogged(std::span<char> buffer, unsigned number, Inserts inserts);

template <typename... Types>
int nlsprintf(std::span<char> buffer, Message<Types...> message, Argument<Types>... values) {
    return nlvsprintf(buffer, message.number, message.inserts(values...));
}

/// `nlprintf(msg::kTraceFileUnopened, name)` formats into msgBuffer.
template <typename... Types>
int nlprintf(Message<Types...> message, Argument<Types>... values) {
    return nlvsprintf(msgBuffer, message.number, message.inserts(values...));
}

/// As nlprintf, but returns msgBuffer, which reads "?????" when the message cannot be fetched.
const char* nlvmessage(unsigned number, Inserts inserts);

template <typename... Types>
const char* nlmessage(Message<Types...> message, Argument<Types>... values) {
    return nlvmessage(message.number, message.inserts(values...));
}

/// A message with its identifier, but without its placeholders and control characters. It is not
/// logged. One that cannot be fetched reads "QMT0000X ?????".
void nlapimsg(unsigned number, std::span<char> buffer);
