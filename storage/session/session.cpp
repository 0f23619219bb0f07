// Where a session operation goes: to this process's own connection, or to the trusted agent.
#include "session/session.h"

#include "services/return_codes.h"
#include "session/agent/agent_session.h"
#include "session/direct_session.h"

namespace {

// Sends each session operation down one of two routes with the same interface. The agent's own
// copy has `inAgent` set and so goes direct; otherwise the agent would call itself. The route is
// worked out anew at every call, so both flags must stay as they are from sessInit to
// sessTerminate, or the close would miss the connection that the open made.
bool throughAgent(const Session& session) { return session.useAgent && !session.inAgent; }

}  // namespace

int sessInit(Session& session) {
    return throughAgent(session) ? TcaSessInit(session) : directSessInit(session);
}

int sessOpen(Session& session) {
    return throughAgent(session) ? TcaSessOpen(session) : directSessOpen(session);
}

int sessRecvVerb(Session& session, MutableBytes buffer) {
    return throughAgent(session) ? TcaSessRecvVerb(session, buffer)
                                 : directSessRecvVerb(session, buffer);
}

int sessRecvVerbInto(Session& session, MutableBytes buffer, MutableBytes data, size_t& taken) {
    // The agent route has no use for `data`: the whole verb lands in `buffer` and `taken` stays 0,
    // so callers must go by `taken`.
    taken = 0;
    return throughAgent(session) ? TcaSessRecvVerb(session, buffer)
                                 : directSessRecvVerbInto(session, buffer, data, taken);
}

int sessSendVerb(Session& session, Bytes buffer) {
    return throughAgent(session) ? TcaSessSendVerb(session, buffer)
                                 : directSessSendVerb(session, buffer);
}

int sessSendVerbParts(Session& session, Bytes head, Bytes tail) {
    return throughAgent(session) ? TcaSessSendVerbParts(session, head, tail)
                                 : directSessSendVerbParts(session, head, tail);
}

int sessClose(Session& session) {
    return throughAgent(session) ? TcaSessClose(session) : directSessClose(session);
}

int sessTerminate(Session& session) {
    return throughAgent(session) ? TcaSessTerminate(session) : directSessTerminate(session);
}

int sessRegisterPswd(Session& session, const char* newPassword) {
    // A direct session has nobody to tell, which counts as success.
    return throughAgent(session) ? TcaSessRegisterPswd(session, newPassword) : rc::kOk;
}
