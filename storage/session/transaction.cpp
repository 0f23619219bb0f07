// The verbs that begin, confirm and end a transaction.
#include "session/transaction.h"

#include <cstdio>

#include "messages/session.h"
#include "session/logged_steps.h"
#include "session/verb_builder.h"

namespace {

struct ConfirmRespVerb {
    static constexpr VerbType kType = VerbType::confirmResp;
    VerbHeader header;
    ConfirmReply reply;
};

/// ENDTXNWAIT: a pause, counted in turns of a loop, before the server's vote is asked for.
void pauseBeforeVote() {
    int32_t turns = options.endTxnWait;
    if (turns <= 0) return;
    for (volatile int32_t turn = 0; turn < turns;) turn = turn + 1;
    fflush(stdout);
}

}  // namespace

int abortCode(uint8_t reason) {
    bool readsAsSuccess = reason == rc::kOk || reason == rc::kFinished;
    return readsAsSuccess ? rc::kServerAborted : reason;
}

int cuBeginTxn(Session& session) { return sendBareVerb(session, VerbType::beginTxn); }

int cuEndTxn(Session& session, Vote& vote, uint8_t& reason) {
    if (int code = sendFixedVerb(session, EndTxnVerb{.vote = vote, .reason = reason})) return code;
    pauseBeforeVote();

    VerbReader verb(session);
    if (int code = verb.receive()) return code;
    auto reply = verb.fixed<EndTxnVerb>();
    if (!verb.ok()) {
        // Another verb in its place still leaves the server's EndTxn to come, which no later
        // exchange may take for its own.
        return cuFlushAfter(session, verb.type(), rejectVerb(verb, msg::kEndTxnExpected));
    }
    vote = reply.vote;
    reason = reply.reason;
    return 0;
}

int cuConfirm(Session& session) {
    if (int code = logFailure(sendBareVerb(session, VerbType::confirm), msg::kConfirmUnsent)) {
        return code;
    }
    // The verb buffer holds the data that is to follow.
    uint8_t buffer[kVerbBufferSize];
    VerbReader verb(session, buffer);
    if (int code = logFailure(verb.receive(), msg::kConfirmRespUnread)) return code;
    ConfirmReply reply = verb.fixed<ConfirmRespVerb>().reply;
    if (!verb.ok()) return rejectVerb(verb, msg::kConfirmRespExpected);
    return reply == ConfirmReply::yes ? 0 : rc::kWillAbort;
}

int cuConfirmResp(Session& session, ConfirmReply reply) {
    return sendFixedVerb(session, ConfirmRespVerb{.reply = reply});
}

int cuFlushAfter(Session& session, VerbType received, int result) {
    if (received == VerbType::endTxn) return result;
    if (received == VerbType::confirm) {
        if (int code = cuConfirmResp(session, ConfirmReply::no)) return code;
    }
    int flushed = cuFlushServerStream(session);
    return flushed != 0 ? flushed : result;
}

int cuFlushServerStream(Session& session) {
    VerbReader verb(session);
    while (true) {
        if (int code = verb.receive()) return code;
        if (verb.type() == VerbType::endTxn) return 0;
        if (verb.type() != VerbType::confirm) continue;
        if (int code = cuConfirmResp(session, ConfirmReply::no)) return code;
    }
}
