#include "support/vek_signals.h"

#include <dlfcn.h>

#include "vek/process.h"

namespace {

int callsToFailure = 0;
int nextFailure = 0;

}  // namespace

void failSignalCall(int nth, int failure) {
    callsToFailure = nth;
    nextFailure = failure;
}

void resetSignalCalls() { failSignalCall(0, 0); }

int sqlohsig(int signal, sqlo_handler handler, sqlo_handler* previous) {
    if (--callsToFailure == 0) return nextFailure;
    auto* real = reinterpret_cast<decltype(sqlohsig)*>(dlsym(RTLD_NEXT, __func__));
    return real(signal, handler, previous);
}
