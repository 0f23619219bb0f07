// Fails a call of libvek's signal service on request. Linking the target vek_signal_double puts it
// in front of the real one, also for the drivers that the test program loads.
#pragma once

#include <signal.h>

/// Makes the n-th call of sqlohsig from now on, counted from 1, give `failure` and do nothing.
void failSignalCall(int nth, int failure);

/// Lets every call through again.
void resetSignalCalls();

/// Puts back at the end of the scope how the process handles `signal`.
class SavedSignal {
public:
    explicit SavedSignal(int signal) : signal_(signal) { sigaction(signal_, nullptr, &saved_); }
    SavedSignal(const SavedSignal&) = delete;
    ~SavedSignal() { sigaction(signal_, &saved_, nullptr); }

private:
    int signal_;
    struct sigaction saved_ {};
};
