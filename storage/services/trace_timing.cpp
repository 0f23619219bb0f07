// Elapsed-time lines and network-timing samples.
#include "services/trace_timing.h"

#include "messages/services.h"
#include "services/message_output.h"
#include "services/trace.h"
#include "services/trace_file.h"

namespace {

constexpr double kMicrosPerSecond = 1e6;
constexpr double kMicrosPerMilli = 1e3;
constexpr time_t kSecondsPerDay = 86400;

// Starts at its first reading. Times are in microseconds.
struct Stopwatch {
    bool started;
    timeval start;
    double elapsed;
    double sincePrevious;

    void read() {
        timeval now;
        GetTod(now);
        if (!started) start = now;
        started = true;
        double previous = elapsed;
        elapsed = SubTod(now, start);
        sincePrevious = elapsed - previous;
    }
    double seconds() const { return elapsed / kMicrosPerSecond; }
    double stepMillis() const { return sincePrevious / kMicrosPerMilli; }
};

// The time up to a sample is booked to its section.
struct Section {
    const char* sample;
    const char* name;
    double total;
};

Section sections[] = {
    {"Before Network Send", "Client      "},
    {"After Network Send ", "Network Send"},
    {"Before Network Recv", "Server      "},
    {"After Network Recv ", "Network Recv"},
};

Stopwatch lineWatch;
Stopwatch networkWatch;

}  // namespace

void trPrintInstr(InstrSample sample) {
    networkWatch.read();
    Section& section = sections[static_cast<int>(sample) - 1];
    section.total += networkWatch.sincePrevious;
    if (!tracing(tr::kInstrVerbose)) return;
    trPrint("%s: %9.3lf   %9.1lf    %s   %9.3lf\n", section.sample, networkWatch.seconds(),
            networkWatch.stepMillis(), section.name, section.total / kMicrosPerSecond);
}

void trPrintTime(TimeLine kind) {
    lineWatch.read();
    if (kind == TimeLine::plain) {
        trPrint("Time: %9.3lf sec  Diff: %9.1lf msec,\n", lineWatch.seconds(),
                lineWatch.stepMillis());
        return;
    }
    char text[kMessageBufferSize];
    nlsprintf(text, msg::kTraceElapsed, lineWatch.seconds(), lineWatch.stepMillis());
    OutTrMessage(text);
}

void trForgetTiming() {
    lineWatch = {};
    networkWatch = {};
    for (Section& section : sections) section.total = 0;
}

void GetTod(timeval& now) { gettimeofday(&now, nullptr); }

double SubTod(timeval& later, const timeval& earlier) {
    if (later.tv_sec < earlier.tv_sec) later.tv_sec += kSecondsPerDay;
    return static_cast<double>(later.tv_sec - earlier.tv_sec) * kMicrosPerSecond +
           static_cast<double>(later.tv_usec - earlier.tv_usec);
}
