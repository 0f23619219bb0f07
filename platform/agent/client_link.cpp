// Attaching the segment, taking turns with the library, and not outliving it.
#include "client_link.h"

#include <sys/prctl.h>
#include <sys/sem.h>
#include <sys/shm.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "common/text.h"

namespace {

TcaShrMemBlock* segment;
int sharedId;
int semaphoreId;
pid_t client;

union SemaphoreArgument {
    int value;
    semid_ds* status;
};

bool isCallersOwn(const ipc_perm& permissions) {
    return permissions.uid == getuid() && permissions.cuid == getuid() &&
           (permissions.mode & (S_IRWXG | S_IRWXO)) == 0;
}

[[noreturn]] void abandon() {
    shmctl(sharedId, IPC_RMID, nullptr);
    semctl(semaphoreId, 0, IPC_RMID);
    _exit(1);
}

// The signal also comes when only the thread that started the agent ends.
void checkOnParent(int /*signal*/) {
    if (getppid() != client) abandon();
}

// What a terminal sends to the whole job is for the application to act on. SIGTERM may end the
// application at the same moment, and then nobody else clears up.
void followParent() {
    signal(SIGINT, SIG_IGN);
    signal(SIGQUIT, SIG_IGN);
    signal(SIGTERM, [](int) { abandon(); });
    signal(SIGHUP, checkOnParent);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    prctl(PR_SET_PDEATHSIG, SIGHUP);
    checkOnParent(SIGHUP);
}

}  // namespace

TcaShrMemBlock* attachSegment(int segmentId) {
    sharedId = segmentId;
    client = getppid();
    shmid_ds shared{};
    if (shmctl(sharedId, IPC_STAT, &shared) != 0 || !isCallersOwn(shared.shm_perm) ||
        shared.shm_cpid != client || shared.shm_segsz != sizeof(TcaShrMemBlock)) {
        return nullptr;
    }
    void* attached = shmat(sharedId, nullptr, 0);
    if (attached == reinterpret_cast<void*>(-1)) return nullptr;
    segment = static_cast<TcaShrMemBlock*>(attached);

    semaphoreId = segment->semaphoreId;
    semid_ds semaphores{};
    if (fieldText(segment->marker) != kSegmentMarker ||
        semctl(semaphoreId, 0, IPC_STAT, SemaphoreArgument{.status = &semaphores}) != 0 ||
        !isCallersOwn(semaphores.sem_perm) || semaphores.sem_nsems != kSemaphoreCount) {
        return nullptr;
    }
    followParent();
    return segment;
}

TcaRequest awaitRequest() {
    // Waits for zero and raises it again in one step, so that each release counts once.
    sembuf takeIfReleased[] = {{kStartSemaphore, 0, IPC_NOWAIT}, {kStartSemaphore, 1, 0}};
    if (spinOn([&] { return semop(semaphoreId, takeIfReleased, 2); }) == 0) return segment->request;

    sembuf take[] = {{kStartSemaphore, 0, 0}, {kStartSemaphore, 1, 0}};
    while (semop(semaphoreId, take, std::size(take)) != 0) {
        if (errno != EINTR) abandon();
    }
    return segment->request;
}

void reply(int result) {
    segment->result = result;
    if (semctl(semaphoreId, kBusySemaphore, SETVAL, SemaphoreArgument{0}) != 0) abandon();
}
