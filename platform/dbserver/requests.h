// What the server does for each request of a session that has started.
#pragma once

#include <string>

#include "session.h"

/// Appends the head of a reply: the outcome, the rows changed and whether changes await a commit.
void putOutcome(const Session& session, const Outcome& outcome, uint16_t flags, int32_t changedRows,
                std::string& reply);

/// Appends the reply to a request of the statement class.
void answerStatement(Session& session, const Request& request, std::string& reply);
