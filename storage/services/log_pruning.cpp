// Prunes the error log. The lines that stay are written to a new file, which replaces the log only
// when it and the save file are safely on disk.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "common/scope_guard.h"
#include "common/text.h"
#include "services/date.h"
#include "services/log_file.h"
#include "services/options.h"
#include "services/trace.h"

namespace {

constexpr size_t kMaxPiece = 511;
constexpr size_t kDateLength = 10;
constexpr off_t kSmallestSaveFile = 8;

// A file in the directory of the log.
struct Companion {
    char path[PATH_MAX];
    FILE* file = nullptr;

    Companion(std::string_view logPath, std::string_view name) {
        TextWriter(path).append(slice(logPath, 0, logPath.rfind('/') + 1)).append(name);
    }
};

struct Tally {
    unsigned long processed = 0;
    unsigned long pruned = 0;
};

// The next line with its new line, or as much of it as fits; empty at the end.
std::string_view readPiece(FILE* log, std::span<char> buffer) {
    size_t length = 0;
    while (length < buffer.size()) {
        int c = getc(log);
        if (c == EOF) break;
        buffer[length++] = c;
        if (c == '\n') break;
    }
    return {buffer.data(), length};
}

// The programs that share a log need not share a DATEFORMAT, and one may change it.
bool readDate(std::string_view piece, nfDate& date) {
    return piece.size() >= kDateLength &&
           dateParseAnyFormat(slice(piece, 0, kDateLength), date) == 0;
}

// Copies each line to `kept` or to `saved`, which may be null. Lines without a date are pruned up
// to the first dated line that stays.
Tally sortLines(FILE* log, FILE* kept, FILE* saved) {
    nfDate today;
    dateLocal(today);
    Tally tally;
    bool keptOne = false;
    char buffer[kMaxPiece];
    for (std::string_view piece; !(piece = readPiece(log, buffer)).empty(); ++tally.processed) {
        nfDate date;
        bool dated = readDate(piece, date);
        bool stays = dated ? dateSub(today, date) < options.errorLogRetention.days : keptOne;
        keptOne |= stays;
        if (!stays) ++tally.pruned;
        if (FILE* target = stays ? kept : saved) fwrite(piece.data(), 1, piece.size(), target);
    }
    return tally;
}

// Carries over what other processes appended to the old log while it was being replaced. They go on
// in the new one, so each line is written in one piece.
void copyLateLines(FILE* oldLog, FILE* newLog) {
    clearerr(oldLog);
    char buffer[kMaxPiece];
    for (std::string_view piece; !(piece = readPiece(oldLog, buffer)).empty();) {
        fwrite(piece.data(), 1, piece.size(), newLog);
        if (piece.ends_with('\n')) fflush(newLog);
    }
}

bool isOnDisk(FILE* file) { return fflush(file) == 0 && !ferror(file) && fsync(fileno(file)) == 0; }

// False for a log that is no regular file, or that another process is pruning or has just replaced.
// Two at once would share the temporary file, and one could put the other's half in place.
bool claimLog(FILE* log, struct stat& status) {
    if (flock(fileno(log), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) return false;
    return fstat(fileno(log), &status) == 0 && S_ISREG(status.st_mode) && status.st_nlink > 0;
}

void closeSaveFile(const Companion& save) {
    struct stat status {};
    fclose(save.file);
    if (stat(save.path, &status) != 0 || status.st_size >= kSmallestSaveFile) return;
    if (unlink(save.path) == 0) {
        trPrintf(tr::kGeneral, "Empty prune log deleted from directory\n");
    } else {
        trPrintf(tr::kGeneral, "Couldn't remove empty pruned error log.  rc = %d\n", errno);
    }
}

void rewriteLog(const char* path, FILE* log, mode_t permissions, FILE* saved) {
    Companion fresh(path, "vrnprune.log");
    unlink(fresh.path);
    fresh.file = openLogFile(fresh.path, O_WRONLY | O_APPEND | O_CREAT | O_EXCL);
    if (fresh.file == nullptr) {
        trPrintf(tr::kGeneral, "Couldn't open temp file <%s> for pruning.\n", fresh.path);
        return;
    }
    ScopeGuard closeFresh([&] { fclose(fresh.file); });
    ScopeGuard discardFresh([&] { unlink(fresh.path); });
    fchmod(fileno(fresh.file), permissions);
    trPrintf(tr::kGeneral, "Error log file <%s> opened for pruning.\n", path);
    trPrintf(tr::kGeneral, "Temporary error file <%s> opened for pruning.\n", fresh.path);

    Tally tally = sortLines(log, fresh.file, saved);
    if (tally.pruned > 0) {
        if (ferror(log) || !isOnDisk(fresh.file) || (saved && !isOnDisk(saved))) {
            trPrintf(tr::kGeneral, "Couldn't copy the lines of error log %s.  rc = %d\n", path,
                     errno);
            return;
        }
        if (rename(fresh.path, path) == 0) {
            discardFresh.dismiss();
            copyLateLines(log, fresh.file);
        } else {
            trPrintf(tr::kGeneral, "Couldn't rename temp error log to %s.  rc = %d\n", path, errno);
        }
    }
    trPrintf(tr::kGeneral, "Error Log Pruner: %lu lines processed.  %lu lines pruned.\n",
             tally.processed, tally.pruned);
    trPrintf(tr::kGeneral, "Error Log Pruner finished.\n");
}

}  // namespace

bool ErrorLogPrune(const char* path) {
    trPrintf(tr::kGeneral, "Error Log Pruner started.\n");
    trPrintf(tr::kGeneral, "Error Log Retention Days = %u.\n",
             options.errorLogRetention.days.get());
    FILE* log = openLogFile(path, O_RDONLY | O_NONBLOCK);
    if (log == nullptr) {
        trPrintf(tr::kGeneral, "Couldn't open <%s> for pruning.\n", path);
        return false;
    }
    ScopeGuard closeLog([&] { fclose(log); });
    struct stat status {};
    if (!claimLog(log, status)) return true;

    Companion save(path, "vrnerlog.pru");
    if (options.errorLogRetention.mode == RetentionMode::save) {
        save.file = openLogFile(save.path, O_WRONLY | O_APPEND | O_CREAT);
        if (save.file == nullptr) {
            trPrintf(tr::kGeneral,
                     "Couldn't open save file <%s> to save pruned error log entries.\n", save.path);
            return true;
        }
    }
    rewriteLog(path, log, status.st_mode & ACCESSPERMS, save.file);
    if (save.file) closeSaveFile(save);
    return true;
}
