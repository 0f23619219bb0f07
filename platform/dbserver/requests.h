// What the server does for each request of a session that has started.
#pragma once

#include <string>

#include "session.h"

/// Appends the reply to a request of the statement class.
void answerStatement(Session& session, const Request& request, std::string& reply);
