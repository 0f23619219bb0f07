// zaduzerav, a stand-in for the platform's trusted agent. It runs a storage session for the library
// that started it, with a password that the library's user cannot read. It needs root only to open
// its password file. It follows no pointer of the segment, so it never asks for a common address.
#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "client_link.h"
#include "common/text.h"
#include "password_file.h"
#include "requests.h"
#include "services/error_log.h"
#include "services/local_format.h"
#include "services/message_output.h"
#include "services/trace_file.h"
#include "services/trace_settings.h"

namespace {

constexpr unsigned kCachedMessages = 10;

// No exit handlers: the sanitizers' would want to trace this process, which nobody may.
[[noreturn]] void quit(AgentExit reason) { _exit(static_cast<int>(reason)); }

// The user must not be able to look into the process afterwards.
bool giveUpRoot() {
    return setresgid(getgid(), getgid(), getgid()) == 0 &&
           setresuid(getuid(), getuid(), getuid()) == 0 && prctl(PR_SET_DUMPABLE, 0) == 0;
}

// The agent has no use for these streams, and the password file must not get one of their numbers.
bool silenceStandardStreams() {
    int nowhere = open("/dev/null", O_RDWR);
    for (int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (dup2(nowhere, stream) < 0) return false;
    }
    return nowhere <= STDERR_FILENO || close(nowhere) == 0;
}

// Closes what the application had open, so that the agent keeps none of its pipes from ending.
void closeAllBut(int one, int another) {
    int last = std::max({one, another, STDERR_FILENO});
    for (int descriptor = STDERR_FILENO + 1; descriptor < last; ++descriptor) {
        if (descriptor != one && descriptor != another) close(descriptor);
    }
    closefrom(last + 1);
}

// Only a descriptor that was inherited can be the library's trace file.
void adoptTraceFile(const TraceSettings settings, int passwordFile) {
    int descriptor = settings.traceFd;
    bool inherited =
        descriptor > STDERR_FILENO && descriptor != passwordFile && fcntl(descriptor, F_GETFD) >= 0;
    closeAllBut(passwordFile, inherited ? descriptor : -1);
    if (!inherited) return;
    options.traceMax = settings.traceMax;
    trAdoptFile(fdopen(descriptor, settings.traceMax != 0 ? "r+" : "a"), settings.traceMax);
}

// The log is the library's to prune, so its retention is not taken over.
bool adoptMessages(const TcaShrMemBlock& segment) {
    std::fill(std::begin(NLS_OUT_ARRAY), std::end(NLS_OUT_ARRAY), LogMsg);
    if (!copyText(options.repositoryPath, fieldText(segment.repositoryPath)) ||
        !copyText(options.errorLogPath, fieldText(segment.errorLogPath)) ||
        nlinit(options.repositoryPath, kCachedMessages, options.errorLogPath) != 0) {
        return false;
    }
    selectDateFormat(segment.options.dateFormat);
    selectTimeFormat(segment.options.timeFormat);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || strcmp(argv[2], kAgentIdentification) != 0) quit(AgentExit::badCall);
    int passwordFile = silenceStandardStreams() ? openPasswordFile() : -1;
    if (passwordFile < 0 || !giveUpRoot()) quit(AgentExit::noPasswordFile);

    TcaShrMemBlock* segment = attachSegment(atoi(argv[1]));
    if (!segment) quit(AgentExit::badCall);

    // The first turn carries no request: it only shows that the agent is ready.
    awaitRequest();
    poSetDefaults();
    adoptTraceFile(segment->trace, passwordFile);
    if (!adoptMessages(*segment)) quit(AgentExit::noRepository);
    reply(0);

    for (;;) {
        TcaRequest request = awaitRequest();
        copyBytes(Trace, segment->trace.traceClasses);
        trCommTraceEnabled = segment->trace.commTrace != 0;
        reply(serve(request, *segment));
        if (request == TcaRequest::terminate) _exit(0);
    }
}
