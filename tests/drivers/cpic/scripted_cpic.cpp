#include "scripted_cpic.h"

#include <gtest/gtest.h>

#include "vek/process.h"

Script script;

namespace {

using Id = const ConversationId*;
using In = const CM_INT32*;
using Out = CM_INT32*;

void note(const std::string& call) { script.log += (script.log.empty() ? "" : " ") + call; }

CM_INT32 answer(Id id, const std::string& call, const std::string& argument = "") {
    note(argument.empty() ? call : call + ":" + argument);
    script.lastUsed = id->bytes[7];
    std::deque<CM_INT32>& codes = script.codes[call];
    if (codes.empty()) return CM_OK;
    CM_INT32 rc = codes.front();
    codes.pop_front();
    return rc;
}

}  // namespace

#define PLAIN_CALL(name) \
    void CM##name(Id id, Out rc) { *rc = answer(id, #name); }
#define VALUE_CALL(name) \
    void CM##name(Id id, In value, Out rc) { *rc = answer(id, #name, std::to_string(*value)); }
#define TEXT_CALL(name)                                         \
    void CM##name(Id id, const char* text, In length, Out rc) { \
        *rc = answer(id, #name, std::string(text, *length));    \
    }

PLAIN_CALL(ALLC)
PLAIN_CALL(FLUS)
PLAIN_CALL(PTR)
PLAIN_CALL(RTS)
PLAIN_CALL(DEAL)
VALUE_CALL(SCT)
VALUE_CALL(SF)
VALUE_CALL(SPTR)
VALUE_CALL(SRT)
VALUE_CALL(SST)
VALUE_CALL(SSL)
VALUE_CALL(SDT)
VALUE_CALL(SCST)
TEXT_CALL(STPN)
TEXT_CALL(SMN)
TEXT_CALL(SPLN)
TEXT_CALL(SCSU)
TEXT_CALL(SCSP)

void CMINIT(ConversationId* id, const char* destination, Out rc) {
    *id = {};
    id->bytes[7] = ++script.conversations;
    *rc = answer(id, "INIT", destination);
}

void CMEMN(Id id, char* name, Out length, Out rc) {
    *length = std::string("FULLMODE").copy(name, 8);
    *rc = answer(id, "EMN");
}

void CMEPLN(Id id, char* name, Out length, Out rc) {
    *length = script.partnerLu.copy(name, 17);
    *rc = answer(id, "EPLN");
}

void CMSEND(Id id, const void*, In length, Out, Out rc) {
    *rc = answer(id, "SEND", std::to_string(*length));
}

void CMSERR(Id id, Out, Out rc) { *rc = answer(id, "SERR"); }

void CMTRTS(Id id, Out requestToSend, Out rc) {
    *requestToSend = script.requestToSend;
    *rc = answer(id, "TRTS");
}

void CMRCV(Id id, void* buffer, In requested, Out data, Out length, Out status, Out, Out rc) {
    *rc = answer(id, "RCV", std::to_string(*requested));
    if (*rc != CM_OK) return;
    *rc = CM_RESOURCE_FAILURE_NO_RETRY;
    ASSERT_FALSE(script.pieces.empty()) << "a receive too many: " << script.log;
    Piece piece = script.pieces.front();
    script.pieces.pop_front();
    *length = piece.bytes.copy(static_cast<char*>(buffer), *requested);
    *data = piece.data;
    *status = piece.status;
    *rc = piece.rc;
}

void sqlorest(unsigned milliseconds) { note("rest:" + std::to_string(milliseconds)); }
