// The process: identity, other processes, pauses, the exit list, directory and environment.
#include "vek/process.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <utility>

#include "common/text.h"
#include "vek/trace.h"

namespace {

sqlo_exit_routine exitRoutine;
pid_t exitRoutineOwner;

void runExitRoutine(unsigned mode) {
    sqlo_exit_routine routine = std::exchange(exitRoutine, nullptr);
    if (routine && exitRoutineOwner == getpid()) routine(mode);
}

/// A process that has ended still takes signals until its parent waits for it.
bool isZombie(pid_t pid) {
    char path[32];
    TextWriter(path).format("/proc/%d/stat", pid);
    int file = open(path, O_RDONLY | O_CLOEXEC);
    if (file < 0) return false;
    char line[64];
    ssize_t size = read(file, line, sizeof line);
    close(file);
    std::string_view status(line, size > 0 ? size : 0);  // "pid (name) state ..."
    return slice(status, status.rfind(')')).starts_with(") Z");
}

}  // namespace

int sqlo_create_init_app_data(uint32_t /*flags*/) {
    sqltinit();
    return 0;
}

int sqlogpid(sqlo_pidinfo* info) {
    info->parent = getppid();
    info->pid = getpid();
    return 0;
}

int sqlossig(int signal, pid_t pid) {
    // To the system, 0 and below are whole groups of processes.
    if (pid <= 0) return sqlo::kNoSuchProcess;
    if (kill(pid, signal) != 0) return errno == ESRCH ? sqlo::kNoSuchProcess : sqlo::kSystemFailure;
    return signal == 0 && isZombie(pid) ? sqlo::kNoSuchProcess : 0;
}

void sqlorest(unsigned milliseconds) {
    if (milliseconds <= 1) {
        sched_yield();
        return;
    }
    timespec rest{.tv_sec = static_cast<time_t>(milliseconds / 1000),
                  .tv_nsec = static_cast<long>(milliseconds % 1000 * 1'000'000)};
    TEMP_FAILURE_RETRY(nanosleep(&rest, &rest));
}

int sqlowchd(pid_t child, sqlo_result_codes* codes) {
    int status = 0;
    if (TEMP_FAILURE_RETRY(waitpid(child, &status, 0)) < 0) return sqlo::kNoSuchProcess;
    codes->signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    codes->status = WIFEXITED(status) ? WEXITSTATUS(status) : 0;
    return 0;
}

int sqloexitlist(int mode, sqlo_exit_routine routine) {
    if (mode == sqlo::kRegisterRoutine) {
        if (exitRoutine && exitRoutine != routine) return sqlo::kInUse;
        exitRoutine = routine;
        exitRoutineOwner = getpid();
        return 0;
    }
    if (mode != sqlo::kEndOfMain && mode != sqlo::kEndOfRoutine) return sqlo::kBadArgument;
    if (exitRoutine != routine) return 0;
    if (mode == sqlo::kEndOfMain) runExitRoutine(mode);
    exitRoutine = nullptr;
    return 0;
}

void sqloexit(int scope, int status) {
    if (scope < 0) _exit(status);
    runExitRoutine(sqlo::kEndOfMain);
    exit(status);
}

int sqlochdir(const char* /*drive*/, const char* path) {
    return chdir(path) == 0 ? 0 : sqlo::kNotFound;
}

int sqloscanenv(const char* name, const char** value) {
    *value = getenv(name);
    return *value ? 0 : sqlo::kNotFound;
}
