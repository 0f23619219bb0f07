// Steps of an exchange that log their own failure.
#pragma once

#include "services/return_codes.h"
#include "services/trace.h"
#include "session/transaction.h"
#include "session/verb_builder.h"
#include "session/verb_reader.h"

/// Hands `code` back, having logged `message` with it unless it is 0.
inline int logFailure(int code, Message<int> message, const char* file = __builtin_FILE(),
                      unsigned line = __builtin_LINE()) {
    if (code != 0) trNlsLogPrintf({tr::kSession, file, line}, message, code);
    return code;
}

/// Logs `message` with the type of a verb that is out of place or malformed, and returns 136.
inline int rejectVerb(const VerbReader& verb, Message<int> message,
                      const char* file = __builtin_FILE(), unsigned line = __builtin_LINE()) {
    trNlsLogPrintf({tr::kSession, file, line}, message, static_cast<int>(verb.type()));
    trLogVerb(verb.bytes().data());
    return rc::kProtocolViolation;
}

/// Begins a transaction with a verb that has been built, logging the step that fails. A verb that
/// has not fitted is refused before there is a transaction to leave open.
template <typename Verb>
int sendInNewTxn(Session& session, VerbBuilder<Verb>& verb, Message<int> unbegun,
                 Message<int> unsent) {
    if (verb.ok()) {
        if (int code = logFailure(cuBeginTxn(session), unbegun)) return code;
    }
    return logFailure(verb.send(), unsent);
}
