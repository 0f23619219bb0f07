// Each handler begins by ignoring every signal that the process handles, so handlers never nest.
#include "backend/process/signals.h"

#include "backend/process/state.h"
#include "backend/process/trace.h"
#include "vek/statements.h"

namespace {

// Switches the process between ignoring its signals and handling them, and cleans up when it ends.
// An interrupt sets a flag in clpbGlob and lets the work go on. Termination and fault signals
// raise the stop flags, run clp_bp_exitlist and leave the process. SIGUSR2 serves both ways: it
// interrupts this process, and this process sends it to its front ends.
constexpr int kInterruptSignal = SIGUSR2;
constexpr int kTraceSignal = SIGURG;

constexpr TracePoint kExitTrace = tracePoint(38);
constexpr TracePoint kInstallTrace = tracePoint(39);
constexpr TracePoint kTerminationTrace = tracePoint(98);
constexpr TracePoint kFaultTrace = tracePoint(99);
constexpr uint8_t kTextProbe = 0;
constexpr uint8_t kSignalProbe = 1;

void raiseStopFlags() {
    clpbGlob.stop_bp = 1;
    clpbGlob.end_conv = 1;
}

// The clean-up has to come first, since sqloexit does not return. The mode goes no further than
// the exit routine's trace record.
[[noreturn]] void exitFromHandler() {
    constexpr unsigned kFromHandler = 1;
    constexpr int kAtOnce = -1;
    clp_bp_exitlist(kFromHandler);
    sqloexit(kAtOnce, kStop);
}

/// A signal is blocked while its own handler runs, and a blocked one stays pending even though it
/// is ignored. Ignoring it once more drops it.
void returnFromHandler(int signal) {
    sqlohsig(signal, SIG_IGN, nullptr);
    // The handlers come back only now. With the order reversed, a second SIGUSR2 that arrived
    // during the first would run the handler again on return.
    handleSignals();
}

void clp_bp_sigusr2(int signal) {
    ignoreSignals();
    sqleintr_api();
    clpbGlob.interrupted = 1;
    returnFromHandler(signal);
}

void clp_bp_sig(int signal) {
    ignoreSignals();
    sqleintr_api();
    raiseStopFlags();
    kTerminationTrace.data(kSignalProbe, signal);
    kTerminationTrace.data(kTextProbe, "BPSYSERR: bp_sig signal");
    exitFromHandler();
}

// Installed for the fault signals, whatever its name suggests; clp_bp_sig gets the termination
// signals.
void clp_bp_sigterm(int signal, int code, void* context) {
    ignoreSignals();
    raiseStopFlags();
    kFaultTrace.data(kTextProbe, "BPSYSERR: bp_sigterm signal");
    sqlo_trce(signal, code, context);
    exitFromHandler();
}

void clp_bp_sigpre(int signal, int code, void* context) {
    ignoreSignals();
    sqlo_trce(signal, code, context);
    returnFromHandler(signal);
}

/// Signals the front end being served and all that wait for their turn.
void signalFrontEnds() {
    constexpr int kNoLimit = -1;
    StartMessage& start = clpbGlob.clp_rqmsg;
    // The record still holds the front end being served, so that one is signalled before the reads
    // below overwrite it.
    sqlossig(kInterruptSignal, start.fp_pid);
    for (;;) {
        // Set afresh before every read, because the read leaves the received length here for the
        // test below.
        start.header.length = kLengthOf<StartMessage>;
        int rc = sqlorque2(&clpbGlob.requestQueue, &start.header, sqlo::kReadImmediate, kNoLimit);
        if (rc != 0) return;
        if (start.header.length == kLengthOf<StartMessage>) {
            sqlossig(kInterruptSignal, start.fp_pid);
        }
    }
}

}  // namespace

int clpbp_install_signals(sqlo_handler fault, sqlo_handler termination, sqlo_handler interrupt,
                          sqlo_handler trace) {
    TraceScope scope(kInstallTrace);
    // The chain stops at the first failure; signals set before it keep their new disposition.
    bool failed = sqloGroupSignals(sqlo::kTerminalSignals, SIG_IGN) != 0 ||
                  sqlohsig(kInterruptSignal, interrupt, nullptr) != 0 ||
                  sqloGroupSignals(sqlo::kTerminationSignals, termination) != 0 ||
                  sqloGroupSignals(sqlo::kFaultSignals, fault) != 0 ||
                  sqlohsig(kTraceSignal, trace, nullptr) != 0;
    sqloAllowUnAlignedAccess();
    return scope.result(failed ? 1 : 0);
}

int ignoreSignals() { return clpbp_install_signals(SIG_IGN, SIG_IGN, SIG_IGN, SIG_IGN); }

int handleSignals() {
    return clpbp_install_signals(sqloContextHandler(clp_bp_sigterm), clp_bp_sig, clp_bp_sigusr2,
                                 sqloContextHandler(clp_bp_sigpre));
}

void clp_bp_exitlist(unsigned mode) {
    {
        // The inner block ends the trace scope, and so writes its exit record, before sqloexitlist
        // is called.
        TraceScope trace(kExitTrace);
        if (clpbGlob.bp_state == BackEndState::serving) signalFrontEnds();
        // The queues go only after signalFrontEnds() has emptied the request queue of waiting
        // front ends.
        sqlocque(&clpbGlob.outputQueue);
        sqlodque(&clpbGlob.requestQueue);
        sqlodque(&clpbGlob.inputQueue);
        trace.result(mode);
    }
    sqloexitlist(sqlo::kEndOfRoutine, clp_bp_exitlist);
}
