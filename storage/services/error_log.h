// The error log: one dated line for each thing that went wrong.
#pragma once

/// The log's path, as given to nlinit. While it is null nothing is logged.
extern const char* errorLogName;

/// Appends a line; the first one of the process once the retention is settled prunes the log
/// beforehand. Returns 0 or 620-622.
int LogMsg(const char* text);

/// Whether everything that may set ERRORLOGRETENTION has been read. Until then lines do not prune
/// the log, since the retention in force may not be the one that the options finally set.
extern bool logRetentionSettled;

/// Forgets that the log was pruned or found unwritable and that the retention was settled, so that
/// the process acts as one that has only begun.
void forgetLogHistory();
