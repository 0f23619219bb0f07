// The process and its surroundings: identity, signals, pauses, exit, directory and environment.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <cstdint>

#include "common/endian.h"
#include "vek/results.h"

struct sqlo_pidinfo {
    be32 parent;
    be32 pid;
};

/// How a child ended.
struct sqlo_result_codes {
    be32 signal;  ///< the signal that ended it, or 0
    be32 status;
};

/// SIG_IGN, SIG_DFL or a handler. One that wants the code and context of its signal too is
/// passed through sqloContextHandler.
using sqlo_handler = void (*)(int signal);
using sqlo_context_handler = void (*)(int signal, int code, void* context);

using sqlo_exit_routine = void (*)(unsigned mode);

namespace sqlo {

/// Signal groups.
inline constexpr int kTerminationSignals = 1;  ///< SIGTERM, SIGXCPU, SIGXFSZ
inline constexpr int kFaultSignals = 2;        ///< SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGSYS
inline constexpr int kTerminalSignals = 3;     ///< SIGINT, SIGQUIT, SIGHUP, SIGTSTP, SIGPIPE

/// Modes of sqloexitlist.
inline constexpr int kRegisterRoutine = 1;  ///< sqloexit will run the routine
inline constexpr int kEndOfMain = 2;        ///< run it now, unless it has run
inline constexpr int kEndOfRoutine = 3;     ///< it has run

}  // namespace sqlo

extern "C" {

/// Prepares the library for use by this process.
int sqlo_create_init_app_data(uint32_t flags);

int sqlogpid(sqlo_pidinfo* info);

/// Sends a signal to one process; signal 0 only probes it. kNoSuchProcess when it has ended (also
/// when it has not been waited for yet), or when `pid` is not positive.
int sqlossig(int signal, pid_t pid);

/// Sets a signal's disposition and, unless `previous` is null, reports the old one. Installing a
/// handler that was reported this way brings back its flags and mask too.
int sqlohsig(int signal, sqlo_handler handler, sqlo_handler* previous);
int sqloGroupSignals(int group, sqlo_handler handler);

/// The disposition that calls `handler` with code and context.
sqlo_handler sqloContextHandler(sqlo_context_handler handler);

/// The hosts that this library runs on need no switch for unaligned access.
void sqloAllowUnAlignedAccess();

/// Pauses. A pause of 1 ms only yields the processor.
void sqlorest(unsigned milliseconds);

int sqlowchd(pid_t child, sqlo_result_codes* codes);

int sqloexitlist(int mode, sqlo_exit_routine routine);

/// Ends the process with `status`. With a positive `scope` it first runs the exit routine that this
/// process registered; with a negative one it ends at once, as a signal handler or a child must.
[[noreturn]] void sqloexit(int scope, int status);

/// Changes the working directory. There are no drives here.
int sqlochdir(const char* drive, const char* path);

/// Stores the value of an environment variable; kNotFound when it is not set.
int sqloscanenv(const char* name, const char** value);

}  // extern "C"
