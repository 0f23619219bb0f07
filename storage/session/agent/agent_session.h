// The session operations when the trusted agent keeps the password. Each hands its work to the
// agent through shared memory and returns the agent's result, or 294 when the agent is gone.
#pragma once

#include "common/bytes.h"

struct Session;

/// Starts the agent unless it is running. A text too long for the segment gives 109. Afterwards the
/// session's owner and verb buffer, and after an open the server's texts, belong to this layer and
/// are not to be freed. TcaSessTerminate() takes the buffer and the server's texts away again.
int TcaSessInit(Session& session);

int TcaSessOpen(Session& session);

/// A verb outside the session's verb buffer may have up to 256 bytes; a longer one gives 131.
int TcaSessRecvVerb(Session& session, MutableBytes buffer);
int TcaSessSendVerb(Session& session, Bytes buffer);

/// Puts the verb together in the session's verb buffer, where `head` may already lie.
int TcaSessSendVerbParts(Session& session, Bytes head, Bytes tail);

int TcaSessClose(Session& session);

/// Ends the agent and removes the segment and the semaphores.
int TcaSessTerminate(Session& session);

/// Hands the agent a password that the server has just accepted.
int TcaSessRegisterPswd(Session& session, const char* password);
