// The life of a connection: its start, the interrupt of a running request, and its three ends.
#pragma once

#include "requester/routine.h"
#include "vek/request.h"

/// Connects to the node and runs the start-up exchange. A start that fails leaves nothing behind.
sqlcp_retflags sqlcpstr(sqleacb& environment, sqlekrcb& configuration, sqlj_acb& application,
                        sqljra& request, const sqlenecb& node);

/// Ends the conversation normally. The status always has retflag::kEnded.
sqlcp_retflags sqlcpstp(sqleacb& environment, sqlca& ca);

/// These two are steps of the entry routine, for a connection that still has its handle.
void resetConnection(sqlcacb& connection, sqlca& ca, Routine& entry);
void abortConnection(sqlcacb& connection, sqlca& ca, Routine& entry);

/// Has a child process send the interrupt, since this one may be in the middle of a receive.
sqlcp_retflags sqlcpint(sqleacb& environment);
int sqlcpint_child(sqlcacb& connection);

/// Eight hexadecimal characters, without a terminator.
void sqlcitoh(char* text, uint16_t high, uint16_t low);
