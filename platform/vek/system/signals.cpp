// Signal dispositions and groups. Everything here may be called from a signal handler.
#include <algorithm>
#include <cerrno>
#include <span>

#include "vek/process.h"

namespace {

// Installs handlers for single signals or whole groups and runs them through one common entry,
// dispatch. sqlohsig keeps the caller's handler in installed[signal] and gives the system
// dispatch, which looks the handler up when the signal arrives. A handler that takes a code and
// context must first pass through sqloContextHandler, because dispatch tells the two signatures
// apart only by the contextHandlers table.
constexpr int kTermination[] = {SIGTERM, SIGXCPU, SIGXFSZ};
constexpr int kFaults[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGSYS};
constexpr int kTerminal[] = {SIGINT, SIGQUIT, SIGHUP, SIGTSTP, SIGPIPE};

/// The handlers that have passed through sqloContextHandler.
sqlo_handler contextHandlers[8];

struct Installed {
    sqlo_handler handler;
    struct sigaction reported;  ///< the action last reported as the previous one
};
Installed installed[NSIG];

template <typename To, typename From>
To castHandler(From handler) {
    return reinterpret_cast<To>(reinterpret_cast<void (*)()>(handler));
}

void dispatch(int signal, siginfo_t* info, void* context) {
    // The interrupted code may be about to read errno after a failed call of its own.
    int savedErrno = errno;
    sqlo_handler handler = installed[signal].handler;
    if (std::count(std::begin(contextHandlers), std::end(contextHandlers), handler) > 0) {
        castHandler<sqlo_context_handler>(handler)(signal, info->si_code, context);
    } else {
        handler(signal);
    }
    errno = savedErrno;
}

std::span<const int> groupMembers(int group) {
    switch (group) {
        case sqlo::kTerminationSignals: return kTermination;
        case sqlo::kFaultSignals: return kFaults;
        case sqlo::kTerminalSignals: return kTerminal;
        default: return {};
    }
}

}  // namespace

sqlo_handler sqloContextHandler(sqlo_context_handler handler) {
    auto disposition = castHandler<sqlo_handler>(handler);
    for (sqlo_handler& entry : contextHandlers) {
        // Slots fill from the front and are not given back. A handler passed twice keeps one slot;
        // a ninth distinct one gets SIG_ERR, which sqlohsig rejects.
        if (!entry) entry = disposition;
        if (entry == disposition) return disposition;
    }
    return SIG_ERR;
}

int sqlohsig(int signal, sqlo_handler handler, sqlo_handler* previous) {
    if (signal <= 0 || signal >= NSIG || handler == SIG_ERR) return sqlo::kBadArgument;
    Installed& state = installed[signal];
    sqlo_handler ownBefore = state.handler;

    struct sigaction action = {};
    if (handler == SIG_IGN || handler == SIG_DFL) {
        action.sa_handler = handler;
    } else if (handler == state.reported.sa_handler) {
        // Handing back a foreign handler obtained through previous restores its whole action,
        // including the mask and flags that the bare pointer cannot carry.
        action = state.reported;
    } else {
        // Stored before sigaction, since dispatch may run as soon as the action is in place.
        state.handler = handler;
        action.sa_sigaction = dispatch;
        action.sa_flags = SA_SIGINFO | SA_RESTART;
    }

    struct sigaction before;
    if (sigaction(signal, &action, &before) != 0) return sqlo::kBadArgument;
    // If dispatch was already in place, the caller gets the handler behind it.
    if (previous) {
        state.reported = before;
        *previous = before.sa_sigaction == dispatch ? ownBefore : before.sa_handler;
    }
    return 0;
}

int sqloGroupSignals(int group, sqlo_handler handler) {
    if (groupMembers(group).empty()) return sqlo::kBadArgument;
    for (int signal : groupMembers(group)) {
        if (int result = sqlohsig(signal, handler, nullptr)) return result;
    }
    return 0;
}

void sqloAllowUnAlignedAccess() {}
