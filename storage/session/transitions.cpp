// Which session operation may follow which.
#include "session/transitions.h"

#include "messages/session.h"
#include "services/trace.h"

namespace {

using enum SessionState;

// Checks the order of session operations against a table with a row per event and a column per
// state. transitionAllowed looks up the step and leaves the state alone when it is legal;
// makeTransition does the move and traces it. A refused step puts session.state into sTransErr,
// and of the events in the table sessInit alone leads out again.
constexpr const char* sessStateNames[] = {"sUninit", "sInit", "sOpened", "sSignedOn", "sTRANSERR"};

struct EventRow {
    const char* operation;
    Message<Text> refusal;
    SessionState next[std::size(sessStateNames)];
};

// The error state doubles as the mark of a forbidden step, so a table entry is at once the refusal
// and the state to go to.
constexpr SessionState illegal = sTransErr;

/// In the order of SessionEvent.
// clang-format off
constexpr EventRow sessTransition[] = {
    //                                       from: sUninit  sInit    sOpened    sSignedOn  sTRANSERR
    {"sessInit",      msg::kInitOutOfOrder,      {sInit,   illegal, illegal,   illegal,   sInit}},
    {"sessOpen",      msg::kOpenOutOfOrder,      {illegal, sOpened, illegal,   illegal,   illegal}},
    {"sessOpen",      msg::kOpenOutOfOrder,      {illegal, illegal, sSignedOn, illegal,   illegal}},
    {"sessRecvVerb",  msg::kReceiveOutOfOrder,   {illegal, sInit,   sOpened,   sSignedOn, illegal}},
    {"sessSendVerb",  msg::kSendOutOfOrder,      {illegal, sInit,   sOpened,   sSignedOn, illegal}},
    {"sessClose",     msg::kCloseOutOfOrder,     {sUninit, sInit,   sInit,     sInit,     illegal}},
    {"sessTerminate", msg::kTerminateOutOfOrder, {sUninit, sUninit, illegal,   illegal,   illegal}},
};
// clang-format on

const EventRow& rowOf(SessionEvent event) { return sessTransition[static_cast<size_t>(event)]; }

// A state beyond sTransErr has no column and counts as illegal, so the row is not read past its
// end.
SessionState nextState(SessionEvent event, SessionState state) {
    return state <= sTransErr ? rowOf(event).next[static_cast<size_t>(state)] : illegal;
}

const char* nameOf(SessionState state) {
    return sessStateNames[static_cast<size_t>(state <= sTransErr ? state : sTransErr)];
}

void PrintTransition(SessionEvent event, SessionState from, SessionState to) {
    const char* operation = rowOf(event).operation;
    if (to == illegal) {
        trNlsLogPrintf(tr::kSession, msg::kSessionTransition, operation, nameOf(from), nameOf(to));
    } else {
        trNlsPrintf(tr::kSession, msg::kSessionTransition, operation, nameOf(from), nameOf(to));
    }
}

}  // namespace

// A send in sUninit, for example, logs its refusal and moves the session to sTransErr. A further
// send is refused there without a second message.
bool transitionAllowed(Session& session, SessionEvent event) {
    if (nextState(event, session.state) != illegal) return true;
    if (session.state != sTransErr) {
        trNlsLogPrintf(tr::kSession, rowOf(event).refusal, nameOf(session.state));
        makeTransition(session, event);
    }
    return false;
}

// The trace comes before the assignment because it needs the old state as well as the new one.
void makeTransition(Session& session, SessionEvent event) {
    SessionState next = nextState(event, session.state);
    PrintTransition(event, session.state, next);
    session.state = next;
}
