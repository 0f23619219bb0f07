// Message queues as local datagram sockets: a datagram is a message, whole or absent, and the
// kernel keeps the order. Only the directory's owner can reach them.
#include "vek/queues.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "common/scope_guard.h"
#include "common/text.h"
#include "system/locations.h"

namespace {

constexpr size_t kLargestMessage = 128 * 1024;
constexpr int kWaitForRoomMs = 500;

enum class End { unused, reading, writing };

struct QueueEnd {
    End end;
    int socket;
    sqlo_que_desc descriptor;
    sockaddr_un address;
};

/// A fixed table, so that a signal handler can close its entries. A slot is an index plus 1.
QueueEnd queueEnds[16];

bool isQueueName(std::string_view name) {
    auto isAllowed = [](char c) {
        return isDigit(c) || c == '_' || (upperAscii(c) >= 'A' && upperAscii(c) <= 'Z');
    };
    return !name.empty() && name.size() < sizeof sqlo_que_desc::name &&
           std::all_of(name.begin(), name.end(), isAllowed);
}

bool isPrivateDirectory(const char* path) {
    struct stat status;
    return lstat(path, &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == geteuid() &&
           (status.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

int findAddress(std::string_view name, sockaddr_un& address) {
    if (!isQueueName(name)) return sqlo::kBadArgument;
    address = {.sun_family = AF_UNIX};
    TextWriter path(address.sun_path);
    if (const char* directory = getenv("VEK_QUEUE_DIR")) {
        path.append(fromStartDirectory(directory));
    } else {
        const char* parent = getenv("TMPDIR");
        path.append(fromStartDirectory(parent && *parent ? parent : "/tmp"))
            .format("/vek-%u", geteuid());
    }
    if (!path.ok()) return sqlo::kBadArgument;
    mkdir(address.sun_path, S_IRWXU);
    if (!isPrivateDirectory(address.sun_path)) return sqlo::kSystemFailure;
    return path.append('/').append(name).ok() ? 0 : sqlo::kBadArgument;
}

int newSocket() { return socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0); }

int resultOfErrno() {
    bool nobodyReads = errno == ENOENT || errno == ECONNREFUSED || errno == ENOTCONN;
    return nobodyReads ? sqlo::kNotFound : sqlo::kSystemFailure;
}

int connectTo(int socket, const sockaddr_un& address) {
    bool connected =
        connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    return connected ? 0 : resultOfErrno();
}

bool isAbandoned(const sockaddr_un& address) {
    int probe = newSocket();
    bool refused = connectTo(probe, address) != 0 && errno == ECONNREFUSED;
    close(probe);
    return refused;
}

/// Removes the queues of the directory that no process reads any more: those of processes that were
/// killed, and so could not destroy their own. `inside` is the address of any name in it.
void removeAbandoned(int directory, const sockaddr_un& inside) {
    int copy = fcntl(directory, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) return;
    DIR* entries = fdopendir(copy);
    if (entries == nullptr) {
        close(copy);
        return;
    }
    ScopeGuard closeEntries([&] { closedir(entries); });
    std::string_view path = inside.sun_path;
    std::string_view prefix = path.substr(0, path.rfind('/') + 1);
    while (const dirent* entry = readdir(entries)) {
        // Whatever is not a socket refuses connections too.
        struct stat status;
        if (!isQueueName(entry->d_name)) continue;
        if (fstatat(directory, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISSOCK(status.st_mode)) continue;
        sockaddr_un address = {.sun_family = AF_UNIX};
        if (!TextWriter(address.sun_path).append(prefix).append(entry->d_name).ok()) continue;
        if (isAbandoned(address)) unlinkat(directory, entry->d_name, 0);
    }
}

/// Takes the address, also from a reader that has died, after clearing the directory of the queues
/// of all such readers. A name refuses connections from the moment it appears until its bind has
/// returned, just as one left behind does; so every bind and every removal holds the directory's
/// lock, and no process takes a queue that is being created for abandoned.
int bindTo(int socket, const sockaddr_un& address) {
    std::string path = address.sun_path;
    int directory = open(path.substr(0, path.rfind('/')).c_str(), O_RDONLY | O_CLOEXEC);
    if (directory < 0) return sqlo::kSystemFailure;
    ScopeGuard unlock([&] { close(directory); });
    TEMP_FAILURE_RETRY(flock(directory, LOCK_EX));

    removeAbandoned(directory, address);
    if (bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return 0;
    return errno == EADDRINUSE ? sqlo::kInUse : sqlo::kSystemFailure;
}

int openEnd(sqlo_que_desc* queue, std::string_view name, End end) {
    queue->slot = 0;
    QueueEnd* entry = std::find_if(std::begin(queueEnds), std::end(queueEnds),
                                   [](const QueueEnd& e) { return e.end == End::unused; });
    if (entry == std::end(queueEnds)) return sqlo::kSystemFailure;
    if (int result = findAddress(name, entry->address)) return result;

    entry->socket = newSocket();
    if (entry->socket < 0) return sqlo::kSystemFailure;
    if (int result = (end == End::reading ? bindTo : connectTo)(entry->socket, entry->address)) {
        close(entry->socket);
        return result;
    }
    padText(queue->name, name, '\0');
    queue->slot = entry - queueEnds + 1;
    entry->descriptor = *queue;
    entry->end = end;
    return 0;
}

/// The open end behind a descriptor, which may have come from anywhere.
QueueEnd* findEnd(const sqlo_que_desc* queue, End end) {
    size_t index = queue->slot - size_t{1};
    if (index >= std::size(queueEnds)) return nullptr;
    QueueEnd& entry = queueEnds[index];
    bool matches = entry.end == end && memcmp(&entry.descriptor, queue, sizeof *queue) == 0;
    return matches ? &entry : nullptr;
}

int closeEnd(sqlo_que_desc* queue, End end) {
    QueueEnd* entry = findEnd(queue, end);
    if (!entry) return sqlo::kBadArgument;
    if (end == End::reading) unlink(entry->address.sun_path);
    entry->end = End::unused;
    queue->slot = 0;
    close(entry->socket);
    return 0;
}

bool waitFor(int socket, short event, int milliseconds) {
    pollfd request{.fd = socket, .events = event};
    return poll(&request, 1, milliseconds) > 0;
}

}  // namespace

int sqloique(sqlo_que_desc* queue, const char* name, int /*create*/) {
    return openEnd(queue, name, End::reading);
}

int sqloOpenQue(int /*reserved*/, sqlo_que_desc* queue, const char* name, int type) {
    return openEnd(queue, type == sqlo::kPrivateQueue ? fieldText(queue->name) : name,
                   End::writing);
}

int sqlorque2(sqlo_que_desc* queue, sqlo_msg_hdr* message, int mode, int wait) {
    const QueueEnd* entry = findEnd(queue, End::reading);
    if (!entry) return sqlo::kBadArgument;
    size_t room = sizeof *message + std::min<size_t>(message->length, kLargestMessage);

    ssize_t size = recv(entry->socket, message, room, 0);
    if (size < 0 && errno == EAGAIN && mode == sqlo::kReadWaiting) {
        int milliseconds = wait < 0 ? -1 : std::min(wait, INT_MAX / 1000) * 1000;
        if (!waitFor(entry->socket, POLLIN, milliseconds)) return sqlo::kNothingArrived;
        size = recv(entry->socket, message, room, 0);
    }
    if (size < 0) return errno == EAGAIN ? sqlo::kNothingArrived : sqlo::kSystemFailure;
    message->length = std::max<size_t>(size, sizeof *message) - sizeof *message;
    return 0;
}

int sqlowque(sqlo_que_desc* queue, const sqlo_msg_hdr* message, int /*priority*/) {
    const QueueEnd* entry = findEnd(queue, End::writing);
    if (!entry || message->length > kLargestMessage) return sqlo::kBadArgument;

    while (send(entry->socket, message, sizeof *message + message->length, MSG_NOSIGNAL) < 0) {
        if (errno != EAGAIN) return resultOfErrno();
        if (!waitFor(entry->socket, POLLOUT, kWaitForRoomMs)) return sqlo::kQueueFull;
    }
    return 0;
}

int sqlocque(sqlo_que_desc* queue) { return closeEnd(queue, End::writing); }
int sqlodque(sqlo_que_desc* queue) { return closeEnd(queue, End::reading); }
