// What handlers ask of the connection around their own statement.
#pragma once

#include "common/endian.h"
#include "vek/sqlca.h"

/// The auto-commit step, when the front end has switched it on: commits after a command that
/// succeeded and rolls back after one that failed. A failed commit becomes the command's outcome.
int clp_check_commit();

/// The usual end of a handler: the auto-commit step, then the reply.
int commitAndReply();

/// Runs a statement that has no result rows, then ends the command in that way.
int executeAndReply(const char* text);

/// Asks about the current connection and stores 0 when its server is a workstation server of this
/// product, else 1.
void clp_check_tarn(sbe32* otherServer, sqlca* ca);

/// Stores the connection state and returns it.
int clp_chk_connect_state(unsigned short* state, const char* database);
