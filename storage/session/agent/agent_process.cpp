// The agent's process, its segment and its semaphores.
#include "session/agent/agent_process.h"

#include <sys/sem.h>
#include <sys/shm.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <utility>

#include "common/scope_guard.h"
#include "common/text.h"
#include "messages/agent.h"
#include "services/files/attributes.h"
#include "services/message_output.h"
#include "services/options/option_files.h"
#include "services/return_codes.h"

TcaShrMemBlock* shrMemP = nullptr;

namespace {

constexpr int kNoId = -1;
constexpr int kCreatePrivately = IPC_CREAT | IPC_EXCL | S_IRUSR | S_IWUSR;

// The application may block the child-exit signal or take it over, so a wait also looks for itself.
constexpr timespec kLookInterval = {.tv_nsec = 200'000'000};

int segmentId = kNoId;
int semaphoreId = kNoId;

// Shared with the signal handler, which may run on any of the application's threads.
std::atomic<int> collecting;  // collectAgent() is running
std::atomic<pid_t> tcaPID;
std::atomic<int> exitStatus;
std::atomic<pid_t> agentsParent;

bool handlerInstalled = false;
struct sigaction applicationHandler;

bool setSemaphore(AgentSemaphore semaphore, int value) {
    union {
        int value;
        void* pointer;
    } argument = {value};
    return semctl(semaphoreId, semaphore, SETVAL, argument) == 0;
}

// Notes the agent's end, if it has come, and releases a wait for the agent. A child that the
// application has collected has ended too.
void collectAgent(int waitFlags) {
    if (collecting.exchange(true)) return;
    ScopeGuard done([] { collecting = false; });
    pid_t agent = tcaPID;
    if (agent == 0) return;
    int status = 0;
    pid_t collected = waitpid(agent, &status, waitFlags);
    if (collected == 0 || (collected < 0 && errno == EINTR)) return;

    if (collected == agent) exitStatus = status;
    shrMemP->agentEnded = true;
    shrMemP->agentPid = 0;
    setSemaphore(kBusySemaphore, 0);
    tcaPID = 0;
}

// A forked copy of the application inherits this handler, and would take the agent for gone.
void DeadChild(int /*signal*/) {
    int error = errno;
    if (getpid() == agentsParent) collectAgent(WNOHANG);
    errno = error;
}

void installHandler() {
    if (std::exchange(handlerInstalled, true)) return;
    struct sigaction action = {};
    action.sa_handler = DeadChild;
    sigemptyset(&action.sa_mask);
    sigaction(SIGCHLD, &action, &applicationHandler);
}

// A handler that the application has installed meanwhile stays.
void restoreHandler() {
    if (!std::exchange(handlerInstalled, false)) return;
    struct sigaction current = {};
    sigaction(SIGCHLD, nullptr, &current);
    if (current.sa_handler == DeadChild) sigaction(SIGCHLD, &applicationHandler, nullptr);
}

void killAgent() {
    collectAgent(WNOHANG);
    if (pid_t agent = tcaPID) kill(agent, SIGKILL);
    awaitAgentEnd();
}

bool WakeUpTCA() { return setSemaphore(kBusySemaphore, 1) && setSemaphore(kStartSemaphore, 0); }

bool WaitForTCA() {
    sembuf ifIdle = {.sem_num = kBusySemaphore, .sem_flg = IPC_NOWAIT};
    spinOn([&] { return semop(semaphoreId, &ifIdle, 1); });

    sembuf untilIdle = {.sem_num = kBusySemaphore};
    while (isAgentRunning() && semtimedop(semaphoreId, &untilIdle, 1, &kLookInterval) != 0) {
        if (errno == EAGAIN || errno == EINTR) {
            collectAgent(WNOHANG);
        } else {
            killAgent();  // without the semaphores it is out of reach
        }
    }
    return isAgentRunning() && !shrMemP->agentEnded;
}

// Attaches the segment at `address`, or anywhere given null, in place of where it was.
bool shmatTry(const void* address) {
    void* attached = shmat(segmentId, address, 0);
    if (attached == reinterpret_cast<void*>(-1)) return false;
    TcaShrMemBlock* before = std::exchange(shrMemP, static_cast<TcaShrMemBlock*>(attached));
    if (before) shmdt(before);
    repoint(*shrMemP);
    return true;
}

int attachAnywhere() {
    if (shmatTry(nullptr)) return rc::kOk;
    trLogPrintf(tr::kTrusted, "Unable to attach shared memory block, errno = %d.\n", errno);
    return rc::kAgentNoSegment;
}

int createSegment() {
    segmentId = shmget(IPC_PRIVATE, sizeof(TcaShrMemBlock), kCreatePrivately);
    if (segmentId == kNoId) {
        trLogPrintf(tr::kTrusted, "Unable to allocate shared memory block, errno = %d.\n", errno);
        return rc::kAgentNoSegment;
    }
    if (int result = attachAnywhere()) return result;
    semaphoreId = semget(IPC_PRIVATE, kSemaphoreCount, kCreatePrivately);
    if (semaphoreId != kNoId) return rc::kOk;
    trLogPrintf(tr::kTrusted, "Unable to allocate semaphores, errno = %d.\n", errno);
    return rc::kAgentNoSemaphores;
}

int checkProgram(const char* path) {
    Attrib attrib;
    int result = fioGetAttrib(path, attrib, true);
    if (result == rc::kNoSuchFile) return rc::kAgentNotFound;
    if (result == rc::kNoAccess) return rc::kAgentNoAccess;
    if (result != rc::kOk) return result;
    if (attrib.dep.userId != 0 || !(attrib.dep.mode & S_ISUID)) return rc::kAgentNotPrivileged;
    return access(path, X_OK) == 0 ? rc::kOk : rc::kAgentNoAccess;
}

[[noreturn]] void becomeAgent(const char* program) {
    shrMemP->agentPid = getpid();
    char id[16];
    TextWriter(id).format("%d", segmentId);
    execl(program, program, id, kAgentIdentification, nullptr);

    int code = rc::kInternalError;
    if (errno == ENOENT) {
        trLogPrintf(tr::kTrusted, "TCA file '%s' not found by execl().\n", program);
        code = rc::kAgentNotFound;
    } else if (errno == EACCES) {
        trLogPrintf(tr::kTrusted, "Unable to access trusted communication agent '%s'.\n", program);
        code = rc::kAgentNoAccess;
    } else {
        trLogPrintf(tr::kTrusted, "Unexpected error invoking TCA, errno = %d.\n", errno);
    }
    shrMemP->result = code;
    shmdt(shrMemP);
    _exit(code);
}

int reportEarlyEnd() {
    trLogPrintf(tr::kTrusted, "TCA died during initialization.\n");
    int code = WEXITSTATUS(exitStatus.load());
    switch (static_cast<AgentExit>(code)) {
        case AgentExit::badCall: nlprintf(msg::kAgentRefusedCall); break;
        case AgentExit::noPasswordFile: nlprintf(msg::kAgentWithoutPasswordFile); break;
        case AgentExit::noRepository: nlprintf(msg::kAgentWithoutRepository); break;
        default:
            if (code != 0) trLogPrintf(tr::kTrusted, "TCA exit return code = %d\n", code);
    }
    return rc::kAgentEnded;
}

// The agent may want both processes to see the segment at one address. Where this process cannot
// oblige, it makes an offer of its own, and after that tells the agent to make do.
int agreeOnAddress() {
    bool offered = false;
    for (bool alive = WaitForTCA(); alive; alive = takeTurns()) {
        if (shrMemP->result != rc::kAgentWantsAddress) return rc::kOk;
        if (shmatTry(reinterpret_cast<void*>(uintptr_t{shrMemP->selfAddress}))) continue;
        if (!std::exchange(offered, true) && shmatTry(fioGetHeapSeg())) continue;
        shrMemP->attachedAnywhere = true;
        if (int result = attachAnywhere()) return result;
    }
    return reportEarlyEnd();
}

}  // namespace

bool isAgentRunning() { return tcaPID != 0; }

int GetProgramPath(std::span<char> path) {
    const char* chosen = getenv("VRNI_DIR");
    std::string_view directory = chosen && *chosen ? chosen : kDefaultInstallDir;
    bool fits =
        Build_Full_Name(directory, kAgentProgramName, directory.ends_with('/') ? "" : "/", path);
    int result = fits ? checkProgram(path.data()) : rc::kAgentNoAccess;
    if (result != rc::kOk) {
        trLogPrintf(tr::kTrusted, "Unable to locate valid trusted communication agent.\n");
    }
    return result;
}

int prepareSegment() {
    collectAgent(WNOHANG);
    if (!isAgentRunning()) {
        removeAgent();
        if (int result = createSegment()) return result;
    }
    copyText(shrMemP->marker, kSegmentMarker);
    shrMemP->clientPid = getpid();
    shrMemP->agentPid = tcaPID.load();
    shrMemP->semaphoreId = semaphoreId;
    shrMemP->agentEnded = shrMemP->spare = shrMemP->attachedAnywhere = 0;
    return rc::kOk;
}

int startAgent(const char* program) {
    // A running agent waits for a request: to release it now would repeat its last one.
    if (pid_t agent = tcaPID) {
        trPrintf(tr::kTrusted, "TCA already active, PID = %d.\n", agent);
        return rc::kOk;
    }
    if (!WakeUpTCA()) {
        trLogPrintf(tr::kTrusted, "Unable to initialize semaphores, errno = %d.\n", errno);
        return rc::kAgentSemaphoresNotSet;
    }
    agentsParent = getpid();
    installHandler();
    exitStatus = 0;
    pid_t child = fork();
    if (child == 0) becomeAgent(program);
    if (child < 0) {
        trLogPrintf(tr::kTrusted, "Unable to create child process for TCA, errno = %d.\n", errno);
        return rc::kAgentNoProcess;
    }
    shrMemP->agentPid = child;
    tcaPID = child;
    return agreeOnAddress();
}

bool takeTurns() {
    if (!WakeUpTCA()) killAgent();
    return WaitForTCA();
}

void awaitAgentEnd() {
    while (isAgentRunning()) collectAgent(0);
}

void removeAgent() {
    killAgent();
    if (shrMemP) shmdt(std::exchange(shrMemP, nullptr));
    if (segmentId != kNoId) shmctl(std::exchange(segmentId, kNoId), IPC_RMID, nullptr);
    if (semaphoreId != kNoId) semctl(std::exchange(semaphoreId, kNoId), 0, IPC_RMID);
    restoreHandler();
}
