// Appends lines to the error log.
#include "services/error_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string_view>
#include <tuple>
#include <utility>

#include "common/scope_guard.h"
#include "services/local_format.h"
#include "services/log_file.h"
#include "services/options.h"
#include "services/repository.h"
#include "services/return_codes.h"
#include "services/trace.h"

const char* errorLogName;
bool logRetentionSettled;

namespace {

bool Pruned;
bool failureReported;

// Opens the log, or else the file of its name in the working directory. `path` says which.
FILE* openLog(const char*& path) {
    constexpr int kAppend = O_WRONLY | O_APPEND | O_CREAT;
    path = errorLogName;
    if (FILE* log = openLogFile(path, kAppend)) return log;
    if (const char* slash = strrchr(path, '/')) path = slash + 1;
    return openLogFile(path, kAppend);
}

// Says yes at most once, and only once the retention is settled. Without a date format every line
// would look expired.
bool isPruningDue() {
    bool settingsKnown = logRetentionSettled && options.dateFormat != 0;
    if (!settingsKnown || std::exchange(Pruned, true)) return false;
    if (options.errorLogRetention.days != kKeepAllDays) return true;
    trPrintf(tr::kGeneral, "Error log not pruned: errorlogret set to no pruning\n");
    return false;
}

// Appends a line and closes the log. `replaced` says that the file had lost its name by then.
int writeLine(FILE* log, const char* text, bool& replaced) {
    nfDate now;
    dateLocal(now);
    DateText stamp = localText(now);
    const char* ending = std::string_view(text).ends_with('\n') ? "" : "\n";
    bool written =
        fprintf(log, "%s %s %s%s", stamp.date, stamp.time, text, ending) >= 0 && fflush(log) == 0;
    struct stat status {};
    replaced = fstat(fileno(log), &status) == 0 && status.st_nlink == 0;
    return fclose(log) == 0 && written ? rc::kOk : rc::kLogNotWritten;
}

}  // namespace

FILE* openLogFile(const char* path, int flags) {
    bool privileged = getuid() != geteuid();
    int descriptor = open(path, flags | O_CLOEXEC | (privileged ? O_NOFOLLOW : 0), DEFFILEMODE);
    if (descriptor < 0) return nullptr;
    ScopeGuard closeDescriptor([&] { close(descriptor); });

    struct stat status {};
    if (fstat(descriptor, &status) != 0 || (privileged && status.st_nlink > 1)) return nullptr;
    bool writing = (flags & O_ACCMODE) != O_RDONLY;
    if (writing && S_ISREG(status.st_mode)) std::ignore = fchown(descriptor, getuid(), getgid());

    FILE* file = fdopen(descriptor, writing ? "w" : "r");
    if (file) closeDescriptor.dismiss();
    return file;
}

void forgetLogHistory() { Pruned = failureReported = logRetentionSettled = false; }

int LogMsg(const char* text) {
    if (errorLogName == nullptr) return rc::kNoLogPath;
    const char* path = nullptr;
    FILE* log = openLog(path);
    if (log == nullptr) {
        // The error hook is usually this function, so the flag is set before the report.
        if (!std::exchange(failureReported, true)) {
            reportFixedText("\nQMT0110E LogMsg: Unable to open error log file '%s' for output.\n",
                            path);
        }
        return rc::kLogNotOpened;
    }
    if (isPruningDue()) {
        fclose(log);
        if (!ErrorLogPrune(path)) return rc::kLogNotOpened;
        log = openLog(path);
        if (log == nullptr) {
            trPrintf(tr::kGeneral, "Couldn't open <%s> for logging after pruning.\n", path);
            return rc::kLogNotOpened;
        }
    }
    bool replaced = false;
    int result = writeLine(log, text, replaced);
    if (!replaced) return result;

    // Another process has just pruned the log, and may have missed the line.
    log = openLog(path);
    return log ? writeLine(log, text, replaced) : rc::kLogNotOpened;
}
