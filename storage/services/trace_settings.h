// What is traced and where to: TRACEFLAGS, TESTFLAGS, TRACEFILE and TRACEMAX.
#pragma once

#include <cstdint>
#include <cstdio>

namespace tr {

/// The test flags; each is an index of `trTestVec`.
enum TestFlag : uint8_t {
    kNone,
    kNoData,
    kBumpDays,
    kVrtaStop,
    kClientStop,
    kRc2File,
    kEndTxn,
    kNoDetach,
};
inline constexpr size_t kTestFlagCount = 8;

}  // namespace tr

struct TestSetting {
    bool on;
    uint32_t value;
};

extern TestSetting trTestVec[tr::kTestFlagCount];

/// Whether any communication class is enabled.
extern bool trCommTraceEnabled;

/// Grows with every change of the classes or test flags, so that copies can be kept current.
extern uint32_t trUpdateSeqNum;

/// The trace stream. Null, standard output and standard error all mean that nothing is written.
extern FILE* trOut;
inline FILE* trGet() { return trOut; }

/// Enables the classes that `list` names, or disables those with a leading "-". Returns 0, or -1 at
/// the first unknown name.
int trEnable(const char* list);

/// Replaces the test flags by a list of NAME or NAME:number. Returns 0, or -1 at an unknown name.
int trProcTestFlags(const char* list);

/// Ends tracing: no class but TIMESTAMP and PREFIX, no file, TRACEMAX 0.
void trReset();

/// Takes the trace back to where a process begins: no class at all, no test flag, no file, the
/// first trEnable still to come and the timing not yet started.
void trForget();

/// Traces to the file that the first token of `line` names, as a ring when TRACEMAX is set. Returns
/// -1 for a line or a name that is too long. A file that cannot be opened is logged and gives 0.
int trBegin(const char* line);

/// Makes a TRACEMAX that was just stored in `options` take effect on an open trace file.
void trMaxLen(unsigned kilobytes);

/// Lists the settings in the trace.
void trQuery();
