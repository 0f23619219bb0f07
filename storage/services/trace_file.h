// The trace file as the other parts of the trace see it.
#pragma once

#include <cerrno>
#include <cstdio>
#include <string_view>

/// Brings errno back at the end of its scope: tracing never changes it for the caller.
struct KeptErrno {
    int saved = errno;

    ~KeptErrno() { errno = saved; }
};

/// The name given to TRACEFILE.
extern char trName[81];

bool isTraceFileOpen();

/// Write one entry, the second with the stamp of TIMESTAMP and PID in front. A failure is logged
/// and ends tracing.
void OutTrMessage(std::string_view text);
void OutTSTrMessage(std::string_view text);

/// Closes the trace file, if one is open, and forgets its name.
void closeTraceFile();

/// The size of the open trace file's ring; 0 for a plain file or none.
unsigned long trRingSize();

/// Takes over a trace file that another process opened, a ring of `ringSize` bytes or plain.
void trAdoptFile(FILE* file, unsigned long ringSize);
