// Interrupts. The main conversation is busy with the request, so the message travels on a second
// one that lives only for the call.
#include "common/text.h"
#include "operations.h"

namespace {

constexpr std::string_view kInterruptProgram = "VEKINTERRUPT";
constexpr size_t kLongestReply = 50;

/// Ends the conversation after a step failed. The caller's condition record keeps that failure.
int16_t abandon(const ConversationId& id, Caller caller, int16_t rc) {
    sqlcc_cond scratch;
    caller.cond = &scratch;
    cpicclose(id, sqlcc_disc_type::abend, caller);
    return rc;
}

int16_t converse(const TracePoint& trace, sqlcc_comhandle* handle, sqlcc_cond* cond) {
    Caller caller(handle, cond);
    cpic_conn_copy& copy = connectionCopy(handle);
    Conversation conversation{};
    int16_t rc = openPatiently(conversation, copy, copy.names, caller);
    copy.interruptId = conversation.id;
    if (rc != commRc::kOk) {
        trace.error(1, "cpicopen");
        return rc;
    }

    Bytes message(static_cast<const uint8_t*>(handle->interruptData), handle->interruptLength);
    rc = cpicsend(conversation, message, handle->interruptBytesSent, sqlcc_send_type::data, false,
                  caller);
    if (rc != commRc::kOk) {
        trace.error(2, "cpicsend");
        return abandon(conversation.id, caller, rc);
    }

    uint8_t reply[kLongestReply];
    be32 received = 0;
    rc = cpicrecv(conversation, reply, received, {.type = sqlcc_recv_type::record}, caller);
    if (received == 0) {
        trace.error(3, "cpicrecv");
        return abandon(conversation.id, caller, rc);
    }

    rc = cpicclose(conversation.id, sqlcc_disc_type::normal, caller);
    if (rc != commRc::kOk) trace.error(4, "cpicclose");
    return rc;
}

}  // namespace

/// These servers cannot be interrupted.
int16_t sqlcccpicintrr_vekmirav1(sqlcc_comhandle*, sqlcc_cond*) {
    TraceScope trace(tracePoint(Traced::interruptMira), TraceScope::exitOnly);
    return commRc::kOk;
}

/// These servers have a transaction program for interrupts.
int16_t sqlcccpicintrr_vekpinev1(sqlcc_comhandle* handle, sqlcc_cond* cond) {
    TraceScope trace(tracePoint(Traced::interruptPine));
    copyText(connectionCopy(handle).names.tpName, kInterruptProgram);
    return trace.result(converse(trace, handle, cond));
}

/// These servers take interrupts in the program that serves requests.
int16_t sqlcccpicintrr_vekv2(sqlcc_comhandle* handle, sqlcc_cond* cond) {
    TraceScope trace(tracePoint(Traced::interruptVersion2));
    cpic_conn_copy& copy = connectionCopy(handle);
    if (copy.destination != kGlobalDestination) copyText(copy.names.tpName, "");
    return trace.result(converse(trace, handle, cond));
}
