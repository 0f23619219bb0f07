// The connection to the server: making it, moving bytes over it and ending it.
#include "session/tcp.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "common/scope_guard.h"
#include "messages/session.h"
#include "services/return_codes.h"
#include "services/trace.h"

namespace {

size_t sendBufferSize() { return std::max<size_t>(options.tcpBuffSize, 1); }

MutableBytes pendingBytes(const Session& session) { return {session.sendBuffer, session.sendNext}; }

/// A zeroed record names descriptor 0, which is not its own.
bool hasSocket(const Session& session) { return session.socketOpen && session.socketFd >= 0; }

void dump(const Session& session, const char* what, Bytes block) {
    if (!tracing(tr::kCommDetail)) return;
    trPrintf(tr::kCommDetail, "%s, %zu bytes:\n", what, block.size());
    if (session.secret) {
        trPrint("(not shown)");
    } else {
        trPrintStr(block, DumpMode::groupedHex);
    }
    trPrint("\n");
}

void setSocketOptions(int socketFd) {
    bool failed = false;
    auto set = [&](int level, int option, const char* name, int value) {
        if (setsockopt(socketFd, level, option, &value, sizeof value) == 0) return;
        trLogPrintf(tr::kComm, "TcpOpen(): setsockopt(%s): errno = %d \n", name, errno);
        failed = true;
    };
    int window = options.tcpWindowSize;
    if (options.tcpDebug) set(SOL_SOCKET, SO_DEBUG, "SO_DEBUG", options.tcpDebug);
    set(SOL_SOCKET, SO_SNDBUF, "SO_SNDBUF", window);
    set(SOL_SOCKET, SO_RCVBUF, "SO_RCVBUF", window);

    // The send buffer has gathered the bytes already; holding a short segment back would only wait
    // for the peer's delayed acknowledgement. The peer also delays it until two segments have come,
    // so the window must hold two, even where the network allows larger ones.
    set(IPPROTO_TCP, TCP_NODELAY, "TCP_NODELAY", 1);
    set(IPPROTO_TCP, TCP_MAXSEG, "TCP_MAXSEG", window / 2);

    if (failed) trLogPrintf(tr::kComm, "TcpOpen(): setsockopt failed on one or more options\n");
    trPrintf(tr::kComm, "TcpOpen(): the window size is %d bytes.\n", window);
}

/// Returns 0 or the error number.
int connectTo(int socketFd, const sockaddr_in& server) {
    if (connect(socketFd, reinterpret_cast<const sockaddr*>(&server), sizeof server) == 0) return 0;
    if (errno != EINTR) return errno;

    // An interrupted attempt goes on by itself.
    pollfd attempt = {socketFd, POLLOUT, 0};
    while (poll(&attempt, 1, -1) < 0) {
        if (errno != EINTR) return errno;
    }
    int error = 0;
    socklen_t size = sizeof error;
    return getsockopt(socketFd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 ? error : errno;
}

/// Sends what is pending and then `more`, and empties the buffer. Returns 0 or -50, after which
/// the buffer keeps its contents.
int sendPending(Session& session, Bytes more) {
    Bytes pending = pendingBytes(session);
    for (Bytes head = pending, tail = more; !head.empty() || !tail.empty();) {
        iovec parts[] = {{const_cast<uint8_t*>(head.data()), head.size()},
                         {const_cast<uint8_t*>(tail.data()), tail.size()}};
        msghdr message = {.msg_iov = parts, .msg_iovlen = std::size(parts)};
        ssize_t count = sendmsg(session.socketFd, &message, MSG_NOSIGNAL);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) {
            trNlsLogPrintf(tr::kComm, msg::kTcpSendFailed, errno, session.socketFd);
            return rc::kCommFailure;
        }
        if (tracing(tr::kComm)) {  // checked here as well: this is a hot path
            trPrintf(tr::kComm, "TcpFlush(): %zd of %zu bytes sent.\n", count,
                     head.size() + tail.size());
        }
        size_t fromHead = std::min<size_t>(count, head.size());
        size_t fromTail = count - fromHead;
        if (fromHead > 0) dump(session, "Sent", head.first(fromHead));
        if (fromTail > 0) dump(session, "Sent", tail.first(fromTail));
        head = head.subspan(fromHead);
        tail = tail.subspan(fromTail);
    }
    if (session.secret && !pending.empty()) wipe(session.sendBuffer, pending.size());
    session.sendNext = session.sendBuffer;
    return 0;
}

}  // namespace

int GetHostnameOrNumber(const char* host, in_addr& address) {
    address.s_addr = inet_addr(host);
    if (address.s_addr != INADDR_NONE) return 0;

    const hostent* entry = gethostbyname(host);
    if (!entry || !entry->h_addr_list[0] || entry->h_length != sizeof address) {
        trLogPrintf(tr::kComm, "GetHostnameOrNumber(): gethostbyname(): errno = %d.\n", errno);
        return -1;
    }
    memcpy(&address, entry->h_addr_list[0], sizeof address);
    return 0;
}

int TcpInit(Session& session) {
    // A session that comes out of its error state was never closed.
    if (hasSocket(session)) TcpAbort(session);
    session.connected = 0;
    session.socketOpen = 0;
    session.aborted = 0;
    return 0;
}

int TcpOpen(Session& session) {
    session.aborted = 0;
    session.sendBuffer = session.sendNext = static_cast<uint8_t*>(malloc(sendBufferSize()));
    if (!session.sendBuffer) {
        trNlsLogPrintf(tr::kComm, msg::kTcpNoSendBuffer);
        return rc::kNoMemory;
    }
    ScopeGuard giveUp([&] { TcpAbort(session); });

    session.socketFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (session.socketFd < 0) {
        trLogPrintf(tr::kComm, "TcpOpen(): socket(): errno = %d\n", errno);
        trNlsLogPrintf(tr::kComm, msg::kTcpNoSocket);
        return rc::kCommFailure;
    }
    session.socketOpen = 1;
    trPrintf(tr::kComm, "TcpOpen(): socket %d created.\n", session.socketFd);
    setSocketOptions(session.socketFd);

    auto port = static_cast<uint16_t>(session.serverPort);
    sockaddr_in server = {.sin_family = AF_INET, .sin_port = htons(port)};
    if (GetHostnameOrNumber(session.serverAddress, server.sin_addr) != 0) {
        trNlsLogPrintf(tr::kComm, msg::kTcpUnknownHost);
        return rc::kUnknownHost;
    }
    trPrintf(tr::kComm, "TcpOpen(): calling %s, port %d.\n", inet_ntoa(server.sin_addr), port);
    if (int error = connectTo(session.socketFd, server)) {
        trNlsLogPrintf(tr::kComm, msg::kTcpNoConnection);
        trNlsLogPrintf(tr::kComm, msg::kTcpConnectReason, strerror(error));
        return rc::kCommFailure;
    }

    giveUp.dismiss();
    session.connected = 1;
    trPrintf(tr::kComm, "TcpOpen(): connected.\n");
    return 0;
}

int TcpRead(Session& session, MutableBytes data) {
    if (!hasSocket(session) || TcpFlush(session) != 0) return rc::kCommFailure;

    while (!data.empty()) {
        ssize_t count = recv(session.socketFd, data.data(), data.size(), 0);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) {
            trNlsLogPrintf(tr::kComm, msg::kTcpReceiveFailed, errno);
            return rc::kCommFailure;
        }
        if (count == 0) {
            trNlsLogPrintf(tr::kComm, msg::kTcpClosedByServer);
            return rc::kCommFailure;
        }
        if (tracing(tr::kComm)) {  // checked here as well: this is a hot path
            trPrintf(tr::kComm, "TcpRead(): %zd of %zu bytes received.\n", count, data.size());
        }
        dump(session, "Received", data.first(count));
        data = data.subspan(count);
    }
    return 0;
}

int TcpWrite(Session& session, Bytes data) {
    if (!hasSocket(session)) return rc::kCommFailure;
    dump(session, "Buffered", data);

    // Bytes that would fill the buffer, once or again and again, leave at once and from where they
    // lie: what is pending and the first of `data` in one send. Only the rest is copied.
    size_t size = sendBufferSize();
    size_t pending = pendingBytes(session).size();
    if (pending + data.size() > size) {
        size_t leaving = (pending + data.size() - 1) / size * size;
        Bytes direct = data.first(leaving - pending);
        if (sendPending(session, direct) != 0) return rc::kCommFailure;
        data = data.subspan(direct.size());
    }
    session.sendNext += copyBytes({session.sendNext, session.sendBuffer + size}, data);
    return 0;
}

int TcpFlush(Session& session) { return sendPending(session, {}); }

int TcpClose(Session& session) {
    if (session.closeAbort) {
        session.aborted = 1;
        session.closeAbort = 0;
    }
    if (!session.aborted) TcpFlush(session);

    if (hasSocket(session)) {
        close(session.socketFd);
        if (!session.quiet) {
            trPrintf(tr::kComm, "TcpClose(): socket %d closed.\n", session.socketFd);
        }
    }
    session.socketFd = -1;

    if (session.sendBuffer) wipe(session.sendBuffer, pendingBytes(session).size());
    free(session.sendBuffer);
    session.sendBuffer = session.sendNext = nullptr;
    return 0;
}

int TcpAbort(Session& session) {
    if (!session.quiet) trPrintf(tr::kComm, "TcpAbort(): giving up the connection.\n");
    session.aborted = 1;
    return TcpClose(session);
}

int TcpEnd(Session& /*session*/) { return 0; }
