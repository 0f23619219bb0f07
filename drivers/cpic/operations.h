// The operations that the entry installs from the other files, and the procedures which the main
// conversation and an interrupt's conversation share. Each gives a commRc value.
#pragma once

#include "common/bytes.h"
#include "report.h"

int16_t sqlcccpicconnr(const sqlcc_connect* request, sqlcc_comhandle* handle, sqlcc_cond* cond);
int16_t sqlcccpicdisc(sqlcc_comhandle* handle, sqlcc_cond* cond);
int16_t sqlcccpicsend(sqlcc_comhandle* handle, sqlcc_cond* cond);
int16_t sqlcccpiccmprcv(sqlcc_comhandle* handle, sqlcc_cond* cond);
int16_t sqlcccpicrecv(sqlcc_comhandle* handle, sqlcc_cond* cond);
int16_t sqlcccpicintrr_vekmirav1(sqlcc_comhandle* handle, sqlcc_cond* cond);
int16_t sqlcccpicintrr_vekpinev1(sqlcc_comhandle* handle, sqlcc_cond* cond);
int16_t sqlcccpicintrr_vekv2(sqlcc_comhandle* handle, sqlcc_cond* cond);

/// Initialises and allocates a conversation to the copy's destination, with its credentials.
/// Nothing is deallocated when a step fails.
int16_t cpicopen(Conversation& conversation, const cpic_conn_copy& copy, const PartnerNames& names,
                 Caller caller);

/// cpicopen, tried again after a pause while the result is commRc::kTryAgain, four times in all.
int16_t openPatiently(Conversation& conversation, const cpic_conn_copy& copy,
                      const PartnerNames& names, Caller caller);

int16_t cpicclose(const ConversationId& id, sqlcc_disc_type type, Caller caller);

/// With a short trace, the most bytes of a transfer that are shown.
constexpr size_t kShortTraceLength = 272;

inline Bytes shortened(Bytes data) {
    return data.size() > kShortTraceLength ? data.first(kShortTraceLength) : data;
}

/// Sends data, first getting the send right if need be, or reports an error to the partner.
/// `sent` is 0 after a failure.
int16_t cpicsend(Conversation& conversation, Bytes data, be32& sent, sqlcc_send_type type,
                 bool shortTrace, Caller caller);

struct ReceiveOptions {
    sqlcc_recv_type type;
    uint16_t shortTrace;  ///< not 0: the pieces are not traced; 1: the start of the whole is
    bool immediate;
};

/// Sets the receive type of the conversation in CPI-C, unless it is set already.
int16_t setReceiveType(Report& report, uint8_t probe, Conversation& conversation, CM_INT32 type);

/// Receives one logical record, or until the buffer is full or the partner's turn ends.
/// `received` is 0 after a failure.
int16_t cpicrecv(Conversation& conversation, MutableBytes buffer, be32& received,
                 ReceiveOptions options, Caller caller);
