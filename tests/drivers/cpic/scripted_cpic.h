// A double of CPI-C, and of libvek's pause, that notes each call and answers from a script.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <utility>

#include "cpic/cpic.h"

/// What one CMRCV gives.
struct Piece {
    std::string bytes;
    CM_INT32 data = CM_COMPLETE_DATA_RECEIVED;
    CM_INT32 status = CM_NO_STATUS_RECEIVED;
    CM_INT32 rc = CM_OK;
};

struct Script {
    /// The return codes of a call, named without its "CM", in turn; CM_OK once they are used up.
    std::map<std::string, std::deque<CM_INT32>> codes;
    std::deque<Piece> pieces;
    CM_INT32 requestToSend = CM_REQ_TO_SEND_NOT_RECEIVED;
    std::string partnerLu = "NETA.DBSRV";

    /// The calls since this was last asked: "INIT:DBSIDE EMN ... ALLC rest:2000".
    std::string calls() { return std::exchange(log, ""); }

    std::string log;
    int conversations = 0;  ///< CMINIT numbers them from 1
    int lastUsed = 0;       ///< the conversation of the last call
};
extern Script script;
