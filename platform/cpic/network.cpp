// Finds partners and side information in the network's directory, and listens there.
#include "network.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "common/scope_guard.h"
#include "common/text.h"
#include "cpic/partner.h"

namespace {

int failWith(int error) {
    errno = error;
    return -1;
}

void closeKeepingErrno(int descriptor) {
    int error = errno;
    close(descriptor);
    errno = error;
}

std::string networkPath() {
    const char* path = getenv("CPIC_DIR");
    return path != nullptr ? path : "";
}

/// Passwords cross the sockets, so nobody else may be able to listen or call in the directory.
int openNetwork() {
    int directory = open(networkPath().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0) return -1;
    struct stat status {};
    if (fstat(directory, &status) == 0 && status.st_uid == geteuid() &&
        (status.st_mode & (S_IRWXG | S_IRWXO)) == 0) {
        return directory;
    }
    close(directory);
    return failWith(EACCES);
}

/// An LU name becomes a file name and must not lead out of the directory.
bool isLuName(std::string_view name) {
    return !name.empty() && name.size() <= kMaxPartnerLuName && name.front() != '.' &&
           name.find('/') == std::string_view::npos;
}

/// Gives the result of `action` for the address of an LU, or -1 when it has none.
template <typename Action>
int withAddress(std::string_view luName, Action action) {
    if (!isLuName(luName)) return failWith(EINVAL);
    int directory = openNetwork();
    if (directory < 0) return -1;
    ScopeGuard closeDirectory([&] { closeKeepingErrno(directory); });

    sockaddr_un address{AF_UNIX};
    std::string file = "/" + std::string(luName) + ".lu";
    if (!copyText(address.sun_path, networkPath() + file)) {
        // An address holds only a short path; the open directory has one.
        copyText(address.sun_path, "/proc/self/fd/" + std::to_string(directory) + file);
    }
    return action(address);
}

/// A new socket that `attach`, which is connect or bind, has tied to an address.
int socketAt(const sockaddr_un& address, int (*attach)(int, const sockaddr*, socklen_t)) {
    int descriptor = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0) return -1;
    auto* generic = reinterpret_cast<const sockaddr*>(&address);
    if (TEMP_FAILURE_RETRY(attach(descriptor, generic, sizeof address)) == 0) return descriptor;
    closeKeepingErrno(descriptor);
    return -1;
}

int listenAt(const sockaddr_un& address) {
    int probe = socketAt(address, connect);
    if (probe >= 0) {
        close(probe);
        return failWith(EADDRINUSE);
    }
    if (errno == ECONNREFUSED) unlink(address.sun_path);  // left by a listener that died

    int listener = socketAt(address, bind);
    if (listener < 0 || listen(listener, SOMAXCONN) == 0) return listener;
    closeKeepingErrno(listener);
    return -1;
}

}  // namespace

std::optional<SideInformation> findSideInformation(std::string_view destination) {
    if (networkPath().empty()) return std::nullopt;
    std::ifstream file(networkPath() + "/side_information");
    for (std::string line; std::getline(file, line);) {
        std::istringstream words(line.substr(0, line.find('#')));
        std::string name;
        SideInformation entry;
        words >> name >> entry.partnerLu >> entry.modeName >> entry.tpName;
        if (name == destination && entry.partnerLu.size() <= kMaxPartnerLuName &&
            entry.modeName.size() <= kMaxModeName && entry.tpName.size() <= kMaxTpName) {
            return entry;
        }
    }
    return std::nullopt;
}

int callPartner(std::string_view luName) {
    return withAddress(luName,
                       [](const sockaddr_un& address) { return socketAt(address, connect); });
}

std::string callerName(int socket) {
    ucred caller{};
    socklen_t size = sizeof caller;
    if (getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &caller, &size) != 0) return {};
    const passwd* user = getpwuid(caller.uid);
    return user != nullptr ? user->pw_name : "";
}

int cpicListen(const char* luName) { return withAddress(luName, listenAt); }

void cpicStopListening(int listener, const char* luName) {
    withAddress(luName, [](const sockaddr_un& address) { return unlink(address.sun_path); });
    close(listener);
}

int cpicNextCaller(int listener) { return accept4(listener, nullptr, nullptr, SOCK_CLOEXEC); }
