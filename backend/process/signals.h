// The back end's signal handlers, and the routine that runs however the process ends.
#pragma once

#include "vek/process.h"

/// Sets the dispositions of the fault signals, the termination signals, the front end's interrupt
/// and the trace signal; those of the terminal are always ignored. 0, or 1 at the first failure.
int clpbp_install_signals(sqlo_handler fault, sqlo_handler termination, sqlo_handler interrupt,
                          sqlo_handler trace);

/// The two settings that the back end moves between.
int ignoreSignals();
int handleSignals();

/// Tells the front ends that wait for this process that it is going, and removes its queues.
void clp_bp_exitlist(unsigned mode);
