// TCP sockets on loopback, for the peers that tests and benchmarks put up. They send at once.
#pragma once

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include "support/files.h"

/// Binds or connects a new socket. Returns it, or -1.
inline int loopbackSocket(decltype(connect)* attach, uint16_t port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    sockaddr_in address{AF_INET, htons(port), {htonl(INADDR_LOOPBACK)}};
    if (attach(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
    close(fd);
    return -1;
}

inline int connectToLoopback(uint16_t port) { return loopbackSocket(connect, port); }

/// Listens on a free port that is low enough for the TCPPORT option, and below those of vrnserv.
inline int listenOnLoopback(uint16_t& port) {
    constexpr unsigned kFirst = 2000;
    constexpr unsigned kCount = 8000;
    int listener = -1;
    for (unsigned attempt = 0; listener < 0 && attempt < kCount; ++attempt) {
        port = kFirst + (getpid() + attempt) % kCount;
        listener = loopbackSocket(bind, port);
    }
    require(listener >= 0 && listen(listener, SOMAXCONN) == 0, "listen");
    return listener;
}
