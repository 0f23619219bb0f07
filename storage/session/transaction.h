// Transactions, their votes, and the Confirm handshake inside a stream of object data.
#pragma once

#include "session/session.h"

enum class Vote : uint8_t { commit = 1, abort = 2 };

enum class ConfirmReply : uint8_t { yes = 1, no = 2 };

/// Ends a transaction from either side; the server's also ends every list of responses.
struct EndTxnVerb {
    static constexpr VerbType kType = VerbType::endTxn;
    VerbHeader header;
    Vote vote;
    uint8_t reason;
};
static_assert(sizeof(EndTxnVerb) == 6);

/// The code of a transaction that the server has aborted: its reason, or 2302 when it gave none or
/// one that a caller would take for the good end of a list or an object (121). Every exchange that
/// reads the server's vote goes through here, the file-space verbs and query, the password change
/// and the policy query among them, so that no abort ever passes for success.
int abortCode(uint8_t reason);

/// Leaves the verb buffer alone.
int cuBeginTxn(Session& session);

/// Sends the client's vote and reason, and replaces them by the server's.
int cuEndTxn(Session& session, Vote& vote, uint8_t& reason);

/// Asks whether the server still takes the transaction's data; 157 when it will abort. Leaves the
/// verb buffer alone.
int cuConfirm(Session& session);

/// Leaves the verb buffer alone.
int cuConfirmResp(Session& session, ConfirmReply reply);

/// Drops the server's verbs up to its EndTxn, answering no to every Confirm.
int cuFlushServerStream(Session& session);

/// The same behind a verb of type `received` that could not be used, and hands `result` back: a
/// Confirm is answered no first, so that the server goes on to its EndTxn, and an EndTxn leaves
/// nothing to drop. A connection lost on the way is the result instead, since it leaves the
/// transaction's outcome open.
int cuFlushAfter(Session& session, VerbType received, int result);
