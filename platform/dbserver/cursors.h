// The requests about queries. Each appends its whole reply.
#pragma once

#include <string>

#include "session.h"

void answerPrepare(Session& session, const Request& request, std::string& reply);
void answerDescribe(Session& session, const Request& request, std::string& reply);
void answerOpen(Session& session, const Request& request, std::string& reply);
void answerFetch(Session& session, const Request& request, std::string& reply);
void answerClose(Session& session, const Request& request, std::string& reply);
