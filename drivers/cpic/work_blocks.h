// The driver's state. All of it hangs on the caller's handle, from the entry to terminate.
#pragma once

#include "cpic/cpic.h"
#include "vek/comm.h"

/// A conversation as the driver sees it.
struct Conversation {
    ConversationId id;
    cstate state;
    CM_INT32 RECEIVE_TYPE;  ///< the receive type that is now set in CPI-C

    /// False once the partner has asked for a confirmation, which the driver never gives.
    bool canTransfer() const { return state == cstate::send || state == cstate::receive; }
};

struct cpic_conv_block {
    Conversation main;
    char location[22];  ///< where errors are detected; empty until the server has said
};

/// The names of a partner program, which override or replace side information.
struct PartnerNames {
    char tpName[kMaxTpName + 1];
    char networkId[9];
    char partnerLu[9];
    char modeName[kMaxModeName + 1];
};

/// What connect keeps so that an interrupt can reach the same server.
struct cpic_conn_copy {
    char destination[kMaxDestinationName + 1];
    uint16_t securityType;
    sqlcc_security credentials;
    ConversationId interruptId;
    PartnerNames names;
};

inline cpic_conv_block& conversationBlock(const sqlcc_comhandle* handle) {
    return *static_cast<cpic_conv_block*>(handle->conversationBlock);
}

inline cpic_conn_copy& connectionCopy(const sqlcc_comhandle* handle) {
    return *static_cast<cpic_conn_copy*>(handle->interruptBlock);
}
