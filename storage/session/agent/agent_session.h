// The session operations when the trusted agent keeps the password. Each hands its work to the
// agent through shared memory and returns the agent's result, or 294 when the agent is gone.
#pragma once

#include <cstdint>

struct Session;

/// Starts the agent unless it is running. Afterwards the session's verb buffer lies in the shared
/// segment, as do the server's texts after an open; TcaSessTerminate() takes them away again.
int TcaSessInit(Session& session);

int TcaSessOpen(Session& session);

/// A verb outside the session's verb buffer may have up to 256 bytes; a longer one gives 131.
int TcaSessRecvVerb(Session& session, uint8_t* buffer);
int TcaSessSendVerb(Session& session, const uint8_t* verb);

int TcaSessClose(Session& session);

/// Ends the agent and removes the segment and the semaphores.
int TcaSessTerminate(Session& session);

/// Hands the agent a password that the server has just accepted.
int TcaSessRegisterPswd(Session& session, const char* password);
