// The verbs with which a session begins, in the order in which sessOpen uses them, and the two
// others of their family: Ping and the password change.
#pragma once

#include <string_view>

#include "session/session.h"

int cuIdentify(Session& session);
/// Keeps the server's description in the session.
int cuIdentifyResp(Session& session);
int cuSignOn(Session& session);
/// Keeps the server's name and settings. A refusal gives 50 plus the server's reason.
int cuSignOnResp(Session& session);

/// Agrees on a session key while client and server prove to each other that they know the password.
int Authenticate(Session& session, std::string_view password);
/// Sends one step of that exchange: one or two enciphered blocks.
int cuSignOnAuth(Session& session, Bytes data);
int cuGetAuthResult(Session& session);

/// Finds out whether the server still answers.
int cuPing(Session& session);

/// Changes the node's password, in a transaction of its own. An empty or over-long one gives 113.
int cuUpdVerifier(Session& session, std::string_view current, std::string_view next);
