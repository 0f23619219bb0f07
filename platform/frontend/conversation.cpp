// Finding or starting the back end, and the queues that lead to it and back.
#include "conversation.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/scope_guard.h"
#include "outcome.h"
#include "vek/process.h"
#include "vek/server_requests.h"

namespace {

constexpr int kWaitSeconds = 1;
constexpr unsigned kPollMilliseconds = 2;
constexpr int kStartAttempts = 3;

// Shared with the signal handlers.
sqlo_que_desc replies;
volatile pid_t backEnd = 0;  ///< while it serves us
volatile sig_atomic_t interrupted = 0;
volatile sig_atomic_t readerHasGone = 0;
volatile sig_atomic_t backEndLeaving = 0;

void onFatalSignal(int number) {
    // Nobody is left to take the result of a statement that still runs.
    sqlossig(SIGUSR2, backEnd);
    sqlodque(&replies);
    signal(number, SIG_DFL);
    raise(number);
}

/// Output that nobody reads any more counts as Ctrl-C: the query ends in good order, and so leaves
/// no cursor open.
void onInterrupt(int number) {
    if (number == SIGPIPE) readerHasGone = 1;
    interrupted = 1;
    sqlossig(SIGUSR2, backEnd);
}

template <typename Message>
sqlo_msg_hdr* whole(Message& message) {
    message.header.length = sizeof message - sizeof message.header;
    return &message.header;
}

/// A full queue still has its reader, so writing goes on until it has room or none.
bool write(sqlo_que_desc& queue, const sqlo_msg_hdr* message) {
    int result = 0;
    while ((result = sqlowque(&queue, message, 0)) == sqlo::kQueueFull) endIfInterrupted();
    return result == 0;
}

bool openQueue(sqlo_que_desc& queue, const char* prefix) {
    std::string name = prefix + std::to_string(getppid());
    return sqloOpenQue(0, &queue, name.c_str(), sqlo::kNamedQueue) == 0;
}

bool backEndHasGone() {
    return backEndLeaving != 0 || sqlossig(0, backEnd) == sqlo::kNoSuchProcess;
}

std::string backEndProgram() {
    if (const char* program = getenv("VEK_BACKEND")) return program;
    char path[PATH_MAX] = {};
    std::string self = readlink("/proc/self/exe", path, sizeof path - 1) > 0 ? path : "";
    return self.substr(0, self.rfind('/') + 1) + "vekbp_s";
}

/// The back end outlives this process, so it must hold neither its terminal nor its pipes.
pid_t startBackEnd() {
    std::string program = backEndProgram();
    std::string parent = std::to_string(getppid());
    std::string wait = std::to_string(kWaitSeconds);
    pid_t child = fork();
    if (child != 0) return child;

    setsid();
    int nothing = open("/dev/null", O_RDWR);
    for (int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) dup2(nothing, stream);
    closefrom(STDERR_FILENO + 1);
    execlp(program.c_str(), program.c_str(), parent.c_str(), wait.c_str(), nullptr);
    _exit(EXIT_FAILURE);
}

bool openRequestQueue(sqlo_que_desc& requests) {
    if (openQueue(requests, "CLPRQ")) return true;
    pid_t child = startBackEnd();
    while (child > 0 && waitpid(child, nullptr, WNOHANG) == 0) {
        if (openQueue(requests, "CLPRQ")) return true;
        sqlorest(kPollMilliseconds);
    }
    return false;
}

}  // namespace

void installSignalHandlers() {
    setInterruptBreaksWaits(false);
    signal(SIGPIPE, onInterrupt);
    for (int number : {SIGTERM, SIGHUP, SIGQUIT}) {
        if (signal(number, onFatalSignal) == SIG_IGN) signal(number, SIG_IGN);
    }
    signal(SIGUSR2, [](int) { backEndLeaving = 1; });
}

bool wasInterrupted() { return interrupted != 0; }
void setInterrupted(bool value) { interrupted = value; }

void setInterruptBreaksWaits(bool breaks) {
    struct sigaction action = {};
    action.sa_handler = onInterrupt;
    action.sa_flags = breaks ? 0 : SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
}

void endIfInterrupted() {
    if (wasInterrupted()) onFatalSignal(readerHasGone != 0 ? SIGPIPE : SIGINT);
}

bool complain(std::string_view text) {
    std::fflush(stdout);
    if (readerHasGone != 0 && wasInterrupted()) return false;
    std::fprintf(stderr, "vek: %.*s\n", static_cast<int>(text.size()), text.data());
    return false;
}

Conversation::Conversation(bool autocommit) : autocommit_(autocommit) {
    block.outcome = makeSqlca();
}

Conversation::~Conversation() {
    backEnd = 0;
    wipe(block);
    if (inStep_) send(Request::end);
    sqlocque(&commands_);
    sqlodque(&replies);
}

/// Announces this process and waits for its turn. False when the back end goes before that.
bool Conversation::greet() {
    sqlo_que_desc requests{};
    if (!openRequestQueue(requests)) return false;
    ScopeGuard closeRequests([&] { sqlocque(&requests); });

    backEndLeaving = 0;
    Greeting greeting{.replyQueue = replies,
                      .frontEnd = getpid(),
                      .idleWait = kWaitSeconds,
                      .commandWait = kWaitSeconds,
                      .autocommit = autocommit_,
                      .showWarnings = 1};
    if (!write(requests, whole(greeting))) return false;
    for (bool busy = false;; busy = true) {
        int result = sqlorque2(&replies, whole(greeting), sqlo::kReadWaiting, kWaitSeconds);
        if (result == 0) break;
        // A greeting cannot be taken back, so the only way to stop waiting is to end.
        if (busy) endIfInterrupted();
        // The back end passes over an empty message, but only a living one can be sent it.
        sqlo_msg_hdr probe{0};
        if (result != sqlo::kNothingArrived || !write(requests, &probe)) return false;
    }
    backEnd = static_cast<pid_t>(greeting.backEnd);
    return openQueue(commands_, "CLPIQ");
}

bool Conversation::begin() {
    // A process that has died leaves its name free; only a living one keeps it, such as one of
    // another pid namespace that shares the directory.
    std::string name = "CLPOQ" + std::to_string(getpid());
    int created = sqloique(&replies, name.c_str(), 1);
    if (created == sqlo::kInUse) {
        return complain("cannot create the queue " + name +
                        ": another process reads one of that name");
    }
    if (created != 0) {
        return complain(
            "cannot create a queue; its directory (VEK_QUEUE_DIR) must be private to you");
    }
    for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
        if (greet()) return true;
    }
    return complain("cannot start the back end " + backEndProgram());
}

bool Conversation::send(Request request) {
    block.request = static_cast<int32_t>(request);
    return write(commands_, whole(block));
}

bool Conversation::ask(Request request) {
    if (!inStep_ && !begin()) return false;
    inStep_ = true;
    if (wasInterrupted()) return complain("interrupted; the command was not run");
    inStep_ = send(request);
    return awaitReply();
}

bool Conversation::receiveUntil(Awaited awaited) {
    static union {
        Block reply;
        Line line;
    } message;

    // What a back end sent just before its end still counts, so there is one more read after it.
    for (int mode = sqlo::kReadWaiting; inStep_;) {
        if (int result = sqlorque2(&replies, whole(message.reply), mode, kWaitSeconds)) {
            inStep_ = result == sqlo::kNothingArrived && mode == sqlo::kReadWaiting;
            if (backEndHasGone()) mode = sqlo::kReadImmediate;
            // The back end misses an interrupt that falls between two of its requests.
            if (wasInterrupted()) sqlossig(SIGUSR2, backEnd);
            std::fflush(stdout);
        } else if (message.reply.header.length == block.header.length) {
            block = message.reply;
            return true;
        } else if (message.line.isLast == 0) {
            std::string_view text = fieldText(message.line.text);
            std::fwrite(text.data(), 1, text.size(), stdout);
        } else if (awaited == Awaited::lastLine) {
            return true;
        }
    }
    // The connection belonged to the back end's process, so the server has cut it.
    return report(makeOutcome(sqlcode::kConnectionLost),
                  "The back end has ended, and with it its connection to the database server. "
                  "Work that was not committed is undone. Connect again.");
}

void Conversation::awaitExit() {
    inStep_ = false;
    while (sqlossig(0, backEnd) == 0) sqlorest(kPollMilliseconds);
}
