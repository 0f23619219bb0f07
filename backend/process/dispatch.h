// The way from a request code to its handler.
#pragma once

#include <cstddef>

/// Works on the command block in place, replies by itself and returns kGoOn, kStop or
/// kConversationLost.
using Handler = int (*)();

inline constexpr size_t kRequestCodes = 72;

extern const Handler clp_bp_exe[kRequestCodes];

/// Runs the handler of the command block's request code; any other code is refused.
int dispatchCommand();
