// Conversations with one front end after another.
#pragma once

/// Serves front ends until the back end must stop, destroys the queues and returns the process's
/// result: that of the last handler, or of the failure that came after it.
int clp_bp_con();

/// Waits for the next command of the conversation and runs it. `result` is the process's result so
/// far; it stays when nothing arrives or the conversation just ends.
void serveCommand(int& result);
