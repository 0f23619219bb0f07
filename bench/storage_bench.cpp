// Backups and restores through libvrnapi.
//
// - An object of 5 GiB goes to vrnserv and comes back; the client's peak memory is measured.
// - Plain data streams to and from a peer that only discards or emits it. The baseline is a bare
//   loop over a socket with the same buffer, window and Confirms, which copies nothing. A backup is
//   timed from its first data to the end of the object, without the transaction's begin and commit.
//   A round lasts 20 to 120 ms, so these figures are the median of three times as many rounds.
//   The client and its peer have a processor each.
// - Small objects go to vrnserv, many to a transaction. The baseline is one to a transaction.
#include <poll.h>
#include <sys/resource.h>

#include <algorithm>
#include <numeric>
#include <thread>

#include "processors.h"
#include "support/api_client.h"
#include "support/hex.h"
#include "support/loopback.h"
#include "timing.h"

namespace {

constexpr uint64_t kHugeSize = uint64_t{5} << 30;
constexpr double kMaxPeakMebibytes = 10;
constexpr double kStreamGoal = 0.95;
constexpr int kStreamRounds = 3 * kRatioRounds;

constexpr size_t kHeaderSize = 4;
constexpr size_t kVerbSize = 32768;
constexpr size_t kBodySize = kVerbSize - kHeaderSize;
constexpr size_t kStreamVerbs = 4096;
constexpr size_t kStreamSize = kStreamVerbs * kBodySize;
constexpr size_t kCallSize = 8 * kBodySize;
constexpr size_t kFirstConfirm = 20480;
constexpr size_t kConfirmInterval = 512000;

enum Verb : uint8_t { kData = 7, kConfirm = 9, kEndTxn = 19, kObjRtrv = 72 };

const ApiObjName kName = objectName("/bench", "/object");

void check(int code, int wanted = VRN_RC_OK) {
    require(code == wanted, "a call returned " + std::to_string(code));
}

// Stores an object of `size` bytes, asking `next` for each call's. Returns the seconds that its
// data took, from the first call that sends some to the end of the object, which is what the bare
// loop does; the transaction around it waits for the server's database.
template <typename Next>
double backUp(ApiClient& client, uint64_t size, Next next) {
    check(vrnBeginTxn(client.handle));
    check(client.beginObject(kName, "", {.estimate = size}));
    double seconds = secondsOf([&] {
        for (uint64_t at = 0; at < size;) {
            ApiBuffer buffer = bufferOver(next(at));
            check(vrnSendData(client.handle, &buffer));
            at += buffer.used;
        }
        check(vrnEndSendObj(client.handle));
    });
    check(client.commit());
    return seconds;
}

// Shows `take` each piece of an object and where it lies; returns the object's size.
template <typename Take>
uint64_t restore(ApiClient& client, UInt64Pair id, Take take) {
    std::string room(kCallSize, '\0');
    ApiBuffer buffer = bufferOver(room);
    ApiGetList list{VRN_RECORD_VERSION, 1, &id};
    check(vrnBeginGetData(client.handle, false, false, &list));
    int code = vrnGetObj(client.handle, &id, nullptr);
    uint64_t at = 0;
    for (; code == VRN_RC_MORE; at += buffer.used) {
        code = vrnGetData(client.handle, &buffer);
        take(at, slice(room, 0, buffer.used));
    }
    check(code, VRN_RC_FINISHED);
    check(vrnEndGetData(client.handle));
    return at;
}

void hugeObject(ApiClient& client) {
    // Every word holds its own position.
    std::vector<uint64_t> words(kCallSize / sizeof(uint64_t));
    auto contentAt = [&](uint64_t at) {
        std::iota(words.begin(), words.end(), at / sizeof(uint64_t));
        return std::string_view(reinterpret_cast<char*>(words.data()),
                                std::min<uint64_t>(kCallSize, kHugeSize - at));
    };
    double out = backUp(client, kHugeSize, contentAt);

    std::vector<ApiBackQueryResp> found;
    check(client.listBackups(kName, found));
    bool intact = true;
    uint64_t size = 0;
    double in = secondsOf([&] {
        size = restore(client, found.at(0).id, [&](uint64_t at, std::string_view piece) {
            intact = intact && piece == contentAt(at);
        });
    });
    require(intact && size == kHugeSize, "the 5 GiB object came back damaged");

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    double peak = usage.ru_maxrss / 1024.0;
    printf(
        "5 GiB through vrnserv: out %.0f MB/s, in %.0f MB/s; peak memory %.1f MiB; "
        "goal below %.0f MiB: %s\n",
        kHugeSize / out / 1e6, kHugeSize / in / 1e6, peak, kMaxPeakMebibytes,
        verdict(peak < kMaxPeakMebibytes));
}

std::string dataVerbs(size_t count) {
    std::string verbs;
    while (count-- > 0) verbs += fromHex("8000 07 a5") + std::string(kBodySize, 'x');
    return verbs;
}

void sendAll(int socket, std::string_view bytes, size_t piece = SIZE_MAX) {
    for (; !bytes.empty(); bytes = slice(bytes, piece)) {
        require(send(socket, bytes.data(), std::min(piece, bytes.size()), MSG_NOSIGNAL) > 0,
                "send");
    }
}

// The next verb, read into `buffer`; empty at the end of the connection.
std::string_view receiveVerb(int socket, std::string& buffer) {
    if (recv(socket, buffer.data(), kHeaderSize, MSG_WAITALL) <= 0) return {};
    size_t length = static_cast<uint8_t>(buffer[0]) << 8 | static_cast<uint8_t>(buffer[1]);
    if (length > kHeaderSize) recv(socket, &buffer[kHeaderSize], length - kHeaderSize, MSG_WAITALL);
    return slice(buffer, 0, length);
}

void emitObject(int socket) {
    static const std::string kVerb = dataVerbs(1);
    sendAll(socket, fromHex("000c 50 a5 00000000 00000001  000f 07 a5 00 02 02 ffffffff ffffffff"));
    for (size_t i = 0; i < kStreamVerbs; ++i) sendAll(socket, kVerb);
    sendAll(socket, fromHex("000d 51 a5 00000000 00000001 00  0006 13 a5 01 00"));
}

// Serves one connection. Data is discarded or emitted here; all else is left to vrnserv.
void servePeer(int listener, uint16_t serverPort) {
    const std::string yes = fromHex("0005 0a a5 01");
    pollfd ends[] = {{accept(listener, nullptr, nullptr), POLLIN},
                     {connectToLoopback(serverPort), POLLIN}};
    int client = ends[0].fd;
    int server = ends[1].fd;
    std::string buffer(UINT16_MAX, '\0');
    for (bool streaming = false; streaming || poll(ends, 2, -1) > 0;) {
        bool fromClient = streaming || ends[0].revents != 0;
        std::string_view verb = receiveVerb(fromClient ? client : server, buffer);
        if (verb.empty()) break;
        uint8_t type = verb[2];
        streaming = type == kData || type == kConfirm;
        if (type == kConfirm) sendAll(client, yes);
        if (type == kObjRtrv) emitObject(client);
        if (!streaming && type != kObjRtrv) sendAll(fromClient ? server : client, verb);
    }
    close(client);
    close(server);
}

struct Sizes {
    int bufferKilobytes;
    int windowKilobytes;
};

struct Times {
    double out;
    double in;
};

Times throughLibrary(uint16_t port, Sizes sizes) {
    ApiClient client(port);
    check(
        client.openFileSpace({"TCPBUFFSIZE " + std::to_string(sizes.bufferKilobytes) +
                              "\nTCPWINDOWSIZE " + std::to_string(sizes.windowKilobytes) + "\n"}));
    const std::string block(kCallSize, 'x');
    auto next = [&](uint64_t) -> std::string_view { return block; };
    auto ignore = [](uint64_t, std::string_view) {};
    double out = backUp(client, kStreamSize, next);
    uint64_t size = 0;
    double in = secondsOf([&] { size = restore(client, {0, 1}, ignore); });
    require(size == kStreamSize, "restore");
    return {out, in};
}

int bareSocket(uint16_t port, int window) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    auto set = [&](int level, int option, int value) {
        setsockopt(fd, level, option, &value, sizeof value);
    };
    set(SOL_SOCKET, SO_SNDBUF, window);
    set(SOL_SOCKET, SO_RCVBUF, window);
    set(IPPROTO_TCP, TCP_NODELAY, 1);
    set(IPPROTO_TCP, TCP_MAXSEG, window / 2);
    sockaddr_in address{AF_INET, htons(port), {htonl(INADDR_LOOPBACK)}};
    require(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0, "connect");
    return fd;
}

Times throughBareSocket(uint16_t port, Sizes sizes) {
    int fd = bareSocket(port, sizes.windowKilobytes * 1024);
    size_t piece = std::min(sizes.bufferKilobytes * 1024, 32767);
    const std::string run = dataVerbs(kConfirmInterval / kBodySize + 1) + fromHex("0004 09 a5");
    std::string buffer(UINT16_MAX, '\0');
    double out = secondsOf([&] {
        for (size_t sent = 0, due = kFirstConfirm; sent < kStreamVerbs; due += kConfirmInterval) {
            size_t verbs = std::min(due / kBodySize, kStreamVerbs) - sent;
            sendAll(fd, slice(run, run.size() - kHeaderSize - verbs * kVerbSize), piece);
            receiveVerb(fd, buffer);
            sent += verbs;
        }
    });
    double in = secondsOf([&] {
        sendAll(fd, fromHex("0004 48 a5"));
        while (receiveVerb(fd, buffer).at(2) != kEndTxn) continue;
    });
    close(fd);
    return {out, in};
}

void streams(uint16_t serverPort, Sizes sizes) {
    uint16_t port = 0;
    int listener = listenOnLoopback(port);
    OwnProcessors own(2);
    own.runOn(0);
    auto measure = [&](Times (*client)(uint16_t, Sizes)) {
        std::jthread peer([&] {
            own.runOn(1);
            servePeer(listener, serverPort);
        });
        return client(port, sizes);
    };
    std::vector<double> outRates, inRates, outRatios, inRatios;
    for (int round = 0; round < kStreamRounds; ++round) {
        Times library = measure(throughLibrary);
        Times bare = measure(throughBareSocket);
        outRates.push_back(kStreamSize / library.out / 1e6);
        inRates.push_back(kStreamSize / library.in / 1e6);
        outRatios.push_back(bare.out / library.out);
        inRatios.push_back(bare.in / library.in);
    }
    close(listener);
    auto print = [&](const char* what, const std::vector<double>& rates,
                     const std::vector<double>& ratios) {
        printf("%-7s buffer %2d KB, window %2d KB: %5.0f MB/s, %.2f x the bare socket", what,
               sizes.bufferKilobytes, sizes.windowKilobytes, median(rates), median(ratios));
        printGoal(median(ratios), kStreamGoal);
    };
    print("backup", outRates, outRatios);
    print("restore", inRates, inRatios);
}

double objectsPerSecond(ApiClient& client, int transactions, int objectsInEach) {
    const std::string content(1000, 'x');
    double seconds = secondsOf([&] {
        for (int txn = 0; txn < transactions; ++txn) {
            check(vrnBeginTxn(client.handle));
            for (int i = 0; i < objectsInEach; ++i) {
                std::string low = "/" + std::to_string(txn * objectsInEach + i);
                check(client.sendObject(objectName("/small", low), content));
            }
            check(client.commit());
        }
    });
    return transactions * objectsInEach / seconds;
}

void smallObjects(ApiClient& client) {
    double singly = objectsPerSecond(client, 2000, 1);
    double batched = objectsPerSecond(client, 100, 256);
    printf(
        "objects of 1 KB to vrnserv: %.0f a second at 256 to a transaction, %.1f x one to each\n",
        batched, batched / singly);
}

void withServer() {
    StoreServer server;
    ApiClient client(server.port());
    check(client.openFileSpace());
    smallObjects(client);
    hugeObject(client);
}

}  // namespace

int main() {
    withServer();  // first, while the peak memory is still the library's
    StoreServer server;
    for (Sizes sizes : {Sizes{8, 16}, Sizes{32, 24}}) streams(server.port(), sizes);
    return closingLine();
}
