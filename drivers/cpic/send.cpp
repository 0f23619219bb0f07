// Sending, and passing the send right in either direction.
#include "operations.h"

namespace {

/// Asks a partner that holds the send right for it, and waits until it comes.
int16_t turnAround(Report& report, Conversation& conversation) {
    const ConversationId* id = &conversation.id;
    CM_INT32 requestToSend = CM_REQ_TO_SEND_NOT_RECEIVED;
    CM_INT32 rc = CM_OK;
    CMTRTS(id, &requestToSend, &rc);
    // Looked at before the return code. The variable starts as not received, so a failed call that
    // leaves it alone goes on to the check of `rc`.
    if (requestToSend == CM_REQ_TO_SEND_RECEIVED) {
        return report.refused(5, commRc::kWrongState, Reason::partnerWantsToSend);
    }
    if (rc != CM_OK) return report.callFailed(6, "cmtrts", rc);
    // CMRTS only asks. The right itself arrives later, as the status of a receive, so the state
    // stays unchanged until then.
    if (int16_t failure = report.call(7, "cmrts", CMRTS, id)) return failure;

    // The receive that takes the send right waits for it, also after a receive-immediate; the
    // caller's receive type is put back once the right is here.
    bool callerWasImmediate = conversation.RECEIVE_TYPE == CM_RECEIVE_IMMEDIATE;
    if (int16_t failure = setReceiveType(report, 14, conversation, CM_RECEIVE_AND_WAIT)) {
        return failure;
    }
    uint8_t unused[10] = {};
    // A requested length of 0 takes no data out of the conversation, so the receive can only bring
    // a status or show that data is waiting. `unused` merely supplies an address.
    const CM_INT32 nothing = 0;
    CM_INT32 data = CM_NO_DATA_RECEIVED;
    CM_INT32 length = 0;
    CM_INT32 status = CM_NO_STATUS_RECEIVED;
    CMRCV(id, unused, &nothing, &data, &length, &status, &requestToSend, &rc);
    if (rc != CM_OK) {
        bool partners = rc == CM_PROGRAM_ERROR_NO_TRUNC || rc == CM_PROGRAM_ERROR_TRUNC;
        return report.callFailed(8, "cmrcv", rc,
                                 partners ? commRc::kPartnerError : commRc::kCallFailed);
    }
    // Only a bare CM_SEND_RECEIVED will do. If the partner still has data to deliver, the send is
    // refused. The receive type then stays at waiting, which RECEIVE_TYPE records, so the next
    // receive sets whatever type it needs.
    if (data != CM_NO_DATA_RECEIVED || status != CM_SEND_RECEIVED) {
        return report.refused(9, commRc::kWrongState, Reason::none, "cmrcv");
    }
    // Set before the receive type is restored: the send right is held even if that last call
    // fails.
    conversation.state = cstate::send;
    return callerWasImmediate ? setReceiveType(report, 15, conversation, CM_RECEIVE_IMMEDIATE)
                              : commRc::kOk;
}

int16_t sendData(Report& report, Conversation& conversation, Bytes data, bool shortTrace) {
    if (!conversation.canTransfer()) {
        return report.refused(4, commRc::kWrongState, Reason::badState);
    }
    // Remembered now because turnAround changes the state to send. CM_PROGRAM_ERROR_PURGING counts
    // as the partner's error only if the right was held on entry; after a turnaround the same code
    // gives kCallFailed.
    bool hadTurn = conversation.state == cstate::send;
    if (!hadTurn) {
        if (int16_t failure = turnAround(report, conversation)) return failure;
    }

    // cpicsend has already limited the size to kMaxTransfer.
    auto length = static_cast<CM_INT32>(data.size());
    report.data(10, bytesOf(conversation.id));
    report.data(11, length);
    report.data(12, shortTrace ? shortened(data) : data);
    CM_INT32 requestToSend = CM_REQ_TO_SEND_NOT_RECEIVED;
    CM_INT32 rc = CM_OK;
    CMSEND(&conversation.id, data.data(), &length, &requestToSend, &rc);
    if (rc == CM_OK) return commRc::kOk;
    bool partners = hadTurn && rc == CM_PROGRAM_ERROR_PURGING;
    return report.callFailed(13, "cmsend", rc,
                             partners ? commRc::kPartnerError : commRc::kCallFailed);
}

/// Flushes what has been sent and hands the send right to the partner.
int16_t cpiccmprcv(Conversation& conversation, CM_INT32 type, Caller caller) {
    Report report(Traced::prepare, caller, TraceScope::exitOnly);
    report.data(1, type);
    // CMPTR acts by the type set here, so this call has to come first. The state becomes receive
    // only when both have succeeded.
    if (int16_t rc = report.set(2, "cmsptr", CMSPTR, conversation.id, type)) return rc;
    if (int16_t rc = report.call(3, "cmptr", CMPTR, &conversation.id)) return rc;
    conversation.state = cstate::receive;
    return commRc::kOk;
}

}  // namespace

int16_t cpicsend(Conversation& conversation, Bytes data, be32& sent, sqlcc_send_type type,
                 bool shortTrace, Caller caller) {
    Report report(Traced::send, caller);
    sent = 0;
    if (data.size() > kMaxTransfer) return report.refused(1, commRc::kSendTooLong);
    report.data(2, bytesOf(type));

    // An error notice carries no data: `data` is not sent and `sent` stays 0. The length check
    // above applies to it all the same.
    if (type == sqlcc_send_type::error) {
        CM_INT32 requestToSend = CM_REQ_TO_SEND_NOT_RECEIVED;
        return report.call(3, "cmserr", CMSERR, &conversation.id, &requestToSend);
    }
    if (int16_t rc = sendData(report, conversation, data, shortTrace)) return rc;
    // Reported as a whole or not at all; every failure leaves the 0 set at the start.
    sent = data.size();
    return commRc::kOk;
}

int16_t sqlcccpicsend(sqlcc_comhandle* handle, sqlcc_cond* cond) {
    Report report(Traced::sendOperation, {handle, cond});
    sqlcc_send_type type = handle->sendType;
    if (type != sqlcc_send_type::data && type != sqlcc_send_type::error) {
        // cpicsend, which otherwise clears the count, is not called for an unknown type.
        handle->bytesSent = 0;
        return report.refused(1, commRc::kBadSendType, Reason::badSendType);
    }
    Bytes data(static_cast<const uint8_t*>(handle->sendData), handle->sendLength);
    return report.result(cpicsend(conversationBlock(handle).main, data, handle->bytesSent, type,
                                  handle->sendShortTrace != 0, report.caller()));
}

int16_t sqlcccpiccmprcv(sqlcc_comhandle* handle, sqlcc_cond* cond) {
    TraceScope trace(tracePoint(Traced::prepareOperation));
    // The trace scope here only records the result; cpiccmprcv makes its own Report from the
    // handle and `cond` and describes failures there.
    return trace.result(
        cpiccmprcv(conversationBlock(handle).main, CM_PREP_TO_RECEIVE_SYNC_LEVEL, {handle, cond}));
}
