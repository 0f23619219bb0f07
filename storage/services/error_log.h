// The error log: one dated line for each thing that went wrong.
#pragma once

/// The log's path, as given to nlinit. While it is null nothing is logged.
extern const char* errorLogName;

/// Appends a line; the first one of the process prunes the log beforehand. Returns 0 or 620-622.
int LogMsg(const char* text);

/// Forgets that the log was pruned or found unwritable, so that the next line acts as the first.
void forgetLogHistory();
