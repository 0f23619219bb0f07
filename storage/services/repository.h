// The open message repository, as the functions that format messages see it.
#pragma once

#include <string_view>

#include "services/message_output.h"

/// A copy of a message, so that it outlives whatever happens to the cache.
struct FetchedMessage {
    unsigned severity;
    size_t identifierLength;  ///< 0 for a message without one
    size_t length;
    char bytes[kMessageBufferSize];

    std::string_view identifier() const { return {bytes, identifierLength}; }
    /// The text with its form byte; it may hold zero bytes.
    std::string_view text() const { return {bytes + identifierLength, length - identifierLength}; }
};

/// Fetches a message from the cache or the file. False, with a report, when that fails.
bool GetMsg(unsigned number, FetchedMessage& message);

/// Hands one of the fixed texts about a failing repository or log to the error hook.
[[gnu::format(printf, 1, 2)]] void reportFixedText(const char* format, ...);
