// Receiving one logical record, or a buffer's worth, in as many pieces as it takes.
#include <algorithm>

#include "operations.h"

namespace {

/// The conversation's state after a receive, by the status that came with it.
constexpr cstate kStateAfter[] = {
    cstate::receive,            // CM_NO_STATUS_RECEIVED
    cstate::send,               // CM_SEND_RECEIVED
    cstate::confirm,            // CM_CONFIRM_RECEIVED
    cstate::confirm,            // CM_CONFIRM_SEND_RECEIVED
    cstate::confirmDeallocate,  // CM_CONFIRM_DEALLOC_RECEIVED
};

/// One receive operation under way.
struct Reception {
    Report& report;
    Conversation& conversation;
    MutableBytes buffer;
    ReceiveOptions options;

    // The first `filled` bytes of `buffer` hold what has arrived; receivePiece writes behind them
    // and adds each piece's length.
    size_t filled = 0;
    CM_INT32 data = CM_NO_DATA_RECEIVED;  ///< what came with the last piece
    CM_INT32 status = CM_NO_STATUS_RECEIVED;
};

int16_t setReceiveType(Reception& reception, uint8_t probe, CM_INT32 type) {
    return setReceiveType(reception.report, probe, reception.conversation, type);
}

// Leaves the conversation ready for the first CMRCV: the send right given up where needed, the
// fill set for a record, and the receive type matching `immediate`. The confirm states are turned
// away before any call is made.
int16_t prepare(Reception& reception) {
    Report& report = reception.report;
    Conversation& conversation = reception.conversation;
    if (!conversation.canTransfer()) {
        return report.refused(1, commRc::kWrongState, Reason::badState);
    }

    // Only a receive that waits passes the send right by itself.
    bool immediate = reception.options.immediate;
    if (immediate && conversation.state == cstate::send) {
        if (int16_t rc = report.call(2, "cmptr", CMPTR, &conversation.id)) return rc;
        // The state changes only after CMPTR has succeeded, so a failed call leaves it at send.
        conversation.state = cstate::receive;
    }
    if (reception.options.type == sqlcc_recv_type::record) {
        // With CM_FILL_LL a CMRCV stops at the end of one logical record, by its length prefix,
        // and reports whether the record is complete. finishRecord depends on that answer.
        if (int16_t rc = report.set(3, "cmsf", CMSF, conversation.id, CM_FILL_LL)) return rc;
    }
    CM_INT32& type = conversation.RECEIVE_TYPE;
    if (type != CM_RECEIVE_AND_WAIT && type != CM_RECEIVE_IMMEDIATE) {
        report.error(4, type);
        type = CM_RECEIVE_AND_WAIT;
    }
    return setReceiveType(reception, 5, immediate ? CM_RECEIVE_IMMEDIATE : CM_RECEIVE_AND_WAIT);
}

/// Receives behind what has arrived so far. Only a first piece may turn out not to be there yet.
int16_t receivePiece(Reception& reception, bool first) {
    Report& report = reception.report;
    MutableBytes room = reception.buffer.subspan(reception.filled);
    auto requested = static_cast<CM_INT32>(room.size());
    CM_INT32 length = 0;
    CM_INT32 requestToSend = CM_REQ_TO_SEND_NOT_RECEIVED;
    CM_INT32 rc = CM_OK;
    CMRCV(&reception.conversation.id, room.data(), &requested, &reception.data, &length,
          &reception.status, &requestToSend, &rc);
    // A receive-immediate that finds nothing ends here without an error record. Later pieces are
    // received with waiting, so for them the same code falls through and counts as a failed call.
    if (first && rc == CM_UNSUCCESSFUL) return report.result(commRc::kNothingYet);
    if (rc != CM_OK) {
        // The partner's program errors are numbered consecutively in CPI-C, so the range also
        // takes in CM_PROGRAM_ERROR_PURGING, which lies between its two ends.
        bool partners = rc >= CM_PROGRAM_ERROR_NO_TRUNC && rc <= CM_PROGRAM_ERROR_TRUNC;
        return report.callFailed(6, "cmrcv", rc,
                                 partners ? commRc::kPartnerError : commRc::kCallFailed);
    }

    const sbe32 shown[] = {reception.data, reception.status};
    report.data(7, bytesOf(shown));
    // The status becomes an index into kStateAfter. The cast turns a negative value into a huge
    // one, so a single comparison guards both ends: 4 gives confirmDeallocate, while 5 and -1 are
    // refused.
    if (static_cast<size_t>(reception.status) >= std::size(kStateAfter)) {
        return report.refused(8, commRc::kWrongState, Reason::none, "cmrcv");
    }
    // This comes before the test for data because a status can arrive alone, and the new state
    // must be kept then too.
    reception.conversation.state = kStateAfter[reception.status];

    if (reception.data == CM_NO_DATA_RECEIVED) return commRc::kOk;
    // With `shortTrace` 0 each piece is traced in full here; with 1, cpicrecv traces the joined
    // result once, shortened.
    if (reception.options.shortTrace == 0) report.data(9, room.first(length));
    reception.filled += length;
    return commRc::kOk;
}

/// Tells whether an unfinished record is known to need more room than the buffer has.
bool outgrowsBuffer(const Reception& reception) {
    // A record starts with its own length in two big-endian bytes. With a 1000-byte buffer and an
    // announced 1500, the record is refused after its first piece instead of after filling the
    // buffer. A 1-byte buffer never shows the whole length, so there the second test decides: the
    // data is incomplete and 1 byte of 1 is filled.
    ByteReader arrived(reception.buffer.first(reception.filled));
    size_t announced = arrived.read<be16>();  // 0 until both bytes are there
    if (announced > std::min<size_t>(reception.buffer.size(), kMaxTransfer)) return true;
    return reception.data == CM_INCOMPLETE_DATA_RECEIVED &&
           reception.filled == reception.buffer.size();
}

int16_t finishRecord(Reception& reception) {
    while (reception.data != CM_COMPLETE_DATA_RECEIVED && reception.data != CM_NO_DATA_RECEIVED) {
        if (outgrowsBuffer(reception)) return reception.report.refused(10, commRc::kRecordTooLong);
        // The first piece may have been received immediately, but the rest of a begun record has
        // to be waited for.
        if (int16_t rc = setReceiveType(reception, 11, CM_RECEIVE_AND_WAIT)) return rc;
        if (reception.data != CM_INCOMPLETE_DATA_RECEIVED) break;
        if (int16_t rc = receivePiece(reception, false)) return rc;
    }
    return commRc::kOk;
}

int16_t finishBuffer(Reception& reception) {
    if (reception.data == CM_NO_DATA_RECEIVED) return commRc::kOk;
    // A status ends the buffer even if room is left. After CM_SEND_RECEIVED, for example, another
    // waiting receive would hand the send right straight back to the partner.
    while (reception.status == CM_NO_STATUS_RECEIVED) {
        if (int16_t rc = setReceiveType(reception, 12, CM_RECEIVE_AND_WAIT)) return rc;
        if (reception.filled == reception.buffer.size()) break;
        if (int16_t rc = receivePiece(reception, false)) return rc;
    }
    return commRc::kOk;
}

}  // namespace

// Calls CPI-C only when the type really changes. RECEIVE_TYPE is updated after success alone, so
// it keeps naming the type in force when the call fails; code that sets the type by another way
// would break this.
int16_t setReceiveType(Report& report, uint8_t probe, Conversation& conversation, CM_INT32 type) {
    if (conversation.RECEIVE_TYPE == type) return commRc::kOk;
    int16_t rc = report.set(probe, "cmsrt", CMSRT, conversation.id, type);
    if (rc == commRc::kOk) conversation.RECEIVE_TYPE = type;
    return rc;
}

int16_t cpicrecv(Conversation& conversation, MutableBytes buffer, be32& received,
                 ReceiveOptions options, Caller caller) {
    Report report(Traced::receive, caller);
    // Stays 0 on every failure, even when some pieces have already been written to the buffer.
    received = 0;
    Reception reception{report, conversation, buffer, options};
    if (int16_t rc = prepare(reception)) return rc;
    if (int16_t rc = receivePiece(reception, true)) return rc;
    bool wantsRecord = options.type == sqlcc_recv_type::record;
    if (int16_t rc = wantsRecord ? finishRecord(reception) : finishBuffer(reception)) return rc;

    if (options.shortTrace == 1) report.data(13, shortened(buffer.first(reception.filled)));
    received = reception.filled;
    return commRc::kOk;
}

int16_t sqlcccpicrecv(sqlcc_comhandle* handle, sqlcc_cond* cond) {
    Report report(Traced::receiveOperation, {handle, cond});
    sqlcc_recv_type type = handle->receiveType;
    if (type != sqlcc_recv_type::record && type != sqlcc_recv_type::buffer) {
        // cpicrecv is not reached on this path, so the count is cleared here.
        handle->bytesReceived = 0;
        return report.refused(1, commRc::kBadReceiveType, Reason::badReceiveType);
    }
    MutableBytes buffer(*handle->receiveBuffer, handle->receiveLength);
    ReceiveOptions options{type, handle->receiveShortTrace, handle->receiveImmediate != 0};
    return report.result(cpicrecv(conversationBlock(handle).main, buffer, handle->bytesReceived,
                                  options, report.caller()));
}
