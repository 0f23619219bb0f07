// Where a session operation goes: to this process's own connection, or to the trusted agent.
#include "session/session.h"

#include "services/return_codes.h"
#include "session/direct_session.h"

namespace {

bool throughAgent(const Session& session) { return session.useAgent && !session.inAgent; }

}  // namespace

int sessInit(Session& session) {
    return throughAgent(session) ? rc::kAgentNotFound : directSessInit(session);
}

int sessOpen(Session& session) { return directSessOpen(session); }

int sessRecvVerb(Session& session, MutableBytes buffer) {
    return directSessRecvVerb(session, buffer);
}

int sessSendVerb(Session& session, Bytes buffer) { return directSessSendVerb(session, buffer); }

int sessClose(Session& session) { return directSessClose(session); }

int sessTerminate(Session& session) { return directSessTerminate(session); }

int sessRegisterPswd(Session& session, const char* /*newPassword*/) {
    return throughAgent(session) ? rc::kAgentEnded : 0;
}
