#include "support/trusted_agent.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/sem.h>
#include <sys/shm.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <sstream>

#include "support/hex.h"
#include "support/process.h"

namespace {

bool tell(const char* path, const std::string& text) {
    int file = open(path, O_WRONLY);
    bool told = file >= 0 && write(file, text.data(), text.size()) > 0;
    if (file >= 0) close(file);
    return told;
}

}  // namespace

bool becomeRoot() {
    if (geteuid() == 0) return true;
    std::string user = std::to_string(geteuid()), group = std::to_string(getegid());
    return unshare(CLONE_NEWUSER) == 0 && tell("/proc/self/setgroups", "deny") &&
           tell("/proc/self/uid_map", "0 " + user + " 1") &&
           tell("/proc/self/gid_map", "0 " + group + " 1");
}

std::string installAgent(const TempDir& directory) {
    return installAgent(directory, readFile(nativePath("bin/zaduzerav")));
}

std::string installAgent(const TempDir& directory, std::string_view content) {
    std::string path = directory.write("zaduzerav", content);
    require(chmod(path.c_str(), 04755) == 0, path);
    return path;
}

bool AgentTraces::gone() const {
    shmid_ds status;
    return shmctl(segmentId, IPC_STAT, &status) != 0 && semctl(semaphoreId, 0, GETVAL, nullptr) < 0;
}

std::optional<AgentTraces> findAgent(pid_t client) {
    std::istringstream table(readFile("/proc/sysvipc/shm"));
    for (std::string line; std::getline(table, line);) {
        int id = 0, creator = 0;
        if (sscanf(line.c_str(), "%*d %d %*o %*u %d", &id, &creator) != 2) continue;
        void* segment = creator == client ? shmat(id, nullptr, SHM_RDONLY) : nullptr;
        if (segment == nullptr || segment == reinterpret_cast<void*>(-1)) continue;
        Image head(std::string_view(static_cast<char*>(segment), 56));
        shmdt(segment);
        return AgentTraces{id, static_cast<int>(head.get32(52)),
                           static_cast<pid_t>(head.get32(48))};
    }
    return std::nullopt;
}

bool nothingLeft(const std::optional<AgentTraces>& known) {
    if (findAgent(getpid())) return false;
    // The segment names no process once the library has collected the agent.
    return !known || (known->gone() && (known->agentPid == 0 || kill(known->agentPid, 0) != 0));
}
