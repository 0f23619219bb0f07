// Compound requests: statements prepared before, run one after the other in a single request,
// and the request that asks afterwards what each of them came to.
#pragma once

#include <string>

#include "session.h"

/// Runs the statements until one fails; a query among them gives its first row.
void answerCompound(Session& session, const Request& request, std::string& reply);

/// The results of the last compound request.
void answerCompoundResults(const Session& session, std::string& reply);
