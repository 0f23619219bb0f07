// Streams Data verbs over loopback in both directions with every legal pair of TCPBUFFSIZE and
// TCPWINDOWSIZE. The baseline is a socket that is given the window size and nothing else, on which
// sender and receiver wait for each other's delayed acknowledgements.
#include <arpa/inet.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <thread>
#include <vector>

#include "session/tcp.h"
#include "session/transaction.h"
#include "session/verb_builder.h"
#include "support/files.h"
#include "timing.h"

namespace {

constexpr size_t kDataVerbSize = 32768;
constexpr int kVerbsPerConfirm = 16;
constexpr int kVerbs = 4 * kVerbsPerConfirm;
constexpr double kMegabytes = kVerbs * kDataVerbSize / 1e6;

/// A delayed acknowledgement takes 40 ms or more, and a verb well under one.
constexpr double kStallSeconds = 0.03;

struct Sizes {
    int bufferKilobytes;
    int windowKilobytes;
};

struct Transfer {
    double seconds = 0;
    double longestStep = 0;

    double rate() const { return kMegabytes / seconds; }

    template <typename Step>
    void time(Step step) {
        double taken = secondsOf([&] { require(step() == 0, "transfer"); });
        seconds += taken;
        longestStep = std::max(longestStep, taken);
    }
};

struct Run {
    Transfer out;
    Transfer in;

    bool stalled() const { return std::max(out.longestStep, in.longestStep) >= kStallSeconds; }
};

/// Drops Data verbs and answers each Confirm. A Ping asks for a round of Data verbs.
void serve(int connection) {
    int on = 1;
    setsockopt(connection, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    std::vector<uint8_t> verb(kDataVerbSize);
    while (recv(connection, verb.data(), sizeof(VerbHeader), MSG_WAITALL) > 0) {
        VerbHeader header = headerOf(verb);
        if (header.type == VerbType::data) {
            recv(connection, verb.data(), header.length - sizeof header, MSG_WAITALL);
        } else if (header.type == VerbType::confirm) {
            const struct {
                VerbHeader header;
                ConfirmReply reply;
            } yes = {verbHeader(VerbType::confirmResp, sizeof yes), ConfirmReply::yes};
            send(connection, &yes, sizeof yes, 0);
        } else if (header.type == VerbType::ping) {
            copyBytes(verb, bytesOf(verbHeader(VerbType::data, kDataVerbSize)));
            for (int i = 0; i < kVerbsPerConfirm; ++i) {
                send(connection, verb.data(), verb.size(), 0);
            }
        }
    }
    close(connection);
}

Run exchangeData(Session& session) {
    MutableBytes buffer = verbBufferOf(session);
    copyBytes(buffer, bytesOf(verbHeader(VerbType::data, kDataVerbSize)));
    Run run;
    for (int verb = 1; verb <= kVerbs; ++verb) {
        run.out.time([&] { return sessSendVerb(session, buffer); });
        if (verb % kVerbsPerConfirm == 0) run.out.time([&] { return cuConfirm(session); });
    }
    for (int verb = 0; verb < kVerbs; ++verb) {
        if (verb % kVerbsPerConfirm == 0) sendBareVerb(session, VerbType::ping);
        run.in.time([&] { return sessRecvVerb(session, buffer); });
    }
    return run;
}

class Loopback {
public:
    Loopback() {
        socklen_t size = sizeof address_;
        auto* address = reinterpret_cast<sockaddr*>(&address_);
        require(bind(listener_, address, size) == 0 && listen(listener_, 2) == 0 &&
                    getsockname(listener_, address, &size) == 0,
                "listen");
    }

    Run measure(Sizes sizes, bool baseline) {
        options.tcpBuffSize = std::min(sizes.bufferKilobytes * 1024, 32767);
        options.tcpWindowSize = sizes.windowKilobytes * 1024;
        Session session = {.serverAddress = "127.0.0.1",
                           .serverPort = ntohs(address_.sin_port),
                           .commMethod = CommMethod::tcpIp};
        require(sessInit(session) == 0 && TcpOpen(session) == 0, "connect");
        if (baseline) replaceSocket(session);
        std::jthread server(serve, accept(listener_, nullptr, nullptr));
        Run run = exchangeData(session);
        TcpClose(session);
        sessTerminate(session);
        return run;
    }

private:
    void replaceSocket(Session& session) {
        close(accept(listener_, nullptr, nullptr));
        close(session.socketFd);
        session.socketFd = socket(AF_INET, SOCK_STREAM, 0);
        int window = options.tcpWindowSize;
        for (int option : {SO_SNDBUF, SO_RCVBUF}) {
            setsockopt(session.socketFd, SOL_SOCKET, option, &window, sizeof window);
        }
        require(
            connect(session.socketFd, reinterpret_cast<sockaddr*>(&address_), sizeof address_) == 0,
            "connect");
    }

    int listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address_ = {.sin_family = AF_INET, .sin_addr = {htonl(INADDR_LOOPBACK)}};
};

/// A stall comes back every time; a busy machine's pause does not.
Run steadyRun(Loopback& loopback, Sizes sizes) {
    Run run = loopback.measure(sizes, false);
    for (int retry = 0; retry < 2 && run.stalled(); ++retry) run = loopback.measure(sizes, false);
    return run;
}

}  // namespace

int main() {
    Loopback loopback;
    printf("buffer  window    out MB/s  x baseline    in MB/s  x baseline\n");
    for (Sizes sizes : {Sizes{8, 16}, Sizes{32, 24}, Sizes{32, 8}, Sizes{1, 24}}) {
        Run run = steadyRun(loopback, sizes);
        Run baseline = loopback.measure(sizes, true);
        printf("%3d KB  %3d KB  %10.0f  %10.1f %10.0f  %10.1f\n", sizes.bufferKilobytes,
               sizes.windowKilobytes, run.out.rate(), run.out.rate() / baseline.out.rate(),
               run.in.rate(), run.in.rate() / baseline.in.rate());
    }

    int pairs = 0;
    int stalls = 0;
    for (int buffer = 1; buffer <= 32; ++buffer) {
        for (int window = 1; window <= 24; ++window, ++pairs) {
            if (!steadyRun(loopback, {buffer, window}).stalled()) continue;
            printf("A buffer of %d KB stalls with a window of %d KB.\n", buffer, window);
            ++stalls;
        }
    }
    printf("%d of the %d pairs stall.\n", stalls, pairs);
    return stalls == 0 ? 0 : 1;
}
