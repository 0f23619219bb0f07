// The agent's end of the shared segment. The calling user can write to the segment at any moment,
// so whatever is taken from it is copied first and checked afterwards.
#pragma once

#include "session/agent/segment.h"

/// Attaches the segment. Null unless it and its semaphores were made by the calling user, and by
/// the parent process. From then on the agent ends, and removes both, when its parent ends.
TcaShrMemBlock* attachSegment(int segmentId);

/// Waits for the library to hand over the segment. Ends the agent when it no longer can.
TcaRequest awaitRequest();

/// Hands the segment back.
void reply(int result);
