// The session operations as this process does them itself, without the trusted agent. Callers use
// those of session.h, which choose between the two.
#pragma once

#include "session/session.h"

int directSessInit(Session& session);
int directSessOpen(Session& session);
int directSessRecvVerb(Session& session, MutableBytes buffer);
int directSessRecvVerbInto(Session& session, MutableBytes buffer, MutableBytes data, size_t& taken);
int directSessSendVerb(Session& session, Bytes buffer);
int directSessSendVerbParts(Session& session, Bytes head, Bytes tail);
int directSessClose(Session& session);
int directSessTerminate(Session& session);
