// The trusted agent as a child process: starting it, taking turns with it and clearing up after it.
#pragma once

#include <span>

#include "session/agent/segment.h"

/// The segment in this process; null while there is none. It outlasts an agent that has died.
extern TcaShrMemBlock* shrMemP;

bool isAgentRunning();

/// The path of the agent program, which must be root's, set-user-id and executable. Returns 0, 138,
/// 160, 161 or the code of fioGetAttrib().
int GetProgramPath(std::span<char> path);

/// Makes the segment and the semaphores unless an agent is running, and fills in the segment's
/// head. Returns 0, 291 or 297.
int prepareSegment();

/// Starts the program on the prepared segment, unless an agent is running, and waits until it is
/// ready. Returns 0, 291, 292, 294 or 298.
int startAgent(const char* program);

/// Hands the segment to the agent and waits, without a time limit, until it comes back. False when
/// the agent has ended instead, or has ended right afterwards.
bool takeTurns();

void awaitAgentEnd();

/// Ends an agent that still runs, removes the segment and the semaphores, and gives the child-exit
/// signal back to the application.
void removeAgent();
