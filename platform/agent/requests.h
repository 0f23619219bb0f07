// The agent's work: the session layer, run on behalf of the library.
#pragma once

#include "session/agent/segment.h"

/// Does one request, leaves the state of the session in the segment and returns the result.
int serve(TcaRequest request, TcaShrMemBlock& segment);
