// The error log and its companions as files. The process may run with more rights than its user.
#pragma once

#include <cstdio>

/// Opens a file with the flags of open(2); null when that fails. A regular file opened for writing
/// is given to the real user. While the real and the effective user differ, a link to another file,
/// symbolic or hard, is refused.
FILE* openLogFile(const char* path, int flags);

/// Drops the lines that are as old as ERRORLOGRETENTION says, or moves them to the save file.
/// Whatever goes wrong leaves the log as it was; false only when it cannot be read at all.
bool ErrorLogPrune(const char* path);
