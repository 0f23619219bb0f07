// The state machine of a session.
#pragma once

#include "session/session.h"

enum class SessionEvent { init, open, signedOn, receive, send, close, terminate };

/// Whether `event` may happen now. If not, the session goes into its error state, which is logged.
bool transitionAllowed(Session& session, SessionEvent event);

/// Moves the session into the state that follows `event`, and traces the step.
void makeTransition(Session& session, SessionEvent event);
