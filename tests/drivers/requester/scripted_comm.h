// A scripted communication layer under the remote request driver, and an application above it.
// Linking scripted_comm also replaces the trace facility and the calls that the driver makes back.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "vek/request.h"

struct CommScript {
    /// What the receives deliver: a block with its length, or else a result.
    struct Arrival {
        std::string block;
        int16_t result = 0;
    };
    std::deque<Arrival> arrivals;
    std::map<std::string, int16_t> failures;  ///< by the name of the call, as in `calls`

    sqlekrcb configuration{.blockSize = 4096, .queryHeapPages = 5};
    sqlcp_retflags nodeStatus = 0;       ///< from sqlerqsu
    sqlcp_retflags interruptStatus = 0;  ///< from sqlerqin
    int pendingInterrupt = 0;            ///< from sqleqfrc
    int interruptOutput = -1;            ///< the descriptor that interrupts are written to
    uint32_t traceEvents = 0;

    std::string calls;     ///< their names, each followed by a blank
    std::string receives;  ///< the room and short-trace flag of each receive: "294/1 "
    std::vector<std::string> sent;
    int starvedReceives = 0;  ///< those that would have waited for ever
    int liveHandles = 0;
    sqlcc_security security{};
    std::string applicationId;
    uint32_t partner = 0;
    std::string trace;

    /// Queues a reply, cut into blocks.
    void reply(std::string_view stream, size_t blockSize);
};
extern CommScript script;

/// The variables of an application, each in a block of exactly its size.
class HostVariables {
public:
    explicit HostVariables(int16_t entries);

    sqlda* area() { return reinterpret_cast<sqlda*>(memory_.data()); }
    /// `data` and `indicator` are in the notation of fromHex; without the latter there is none.
    HostVariables& add(int16_t type, int16_t length, std::string_view data,
                       std::string_view indicator = {});
    /// Each variable as "indicator:data " in hexadecimal.
    std::string show() const;

private:
    std::vector<uint8_t> memory_;
    std::deque<std::vector<uint8_t>> data_;
    std::deque<std::vector<uint8_t>> indicators_;
};

/// An application as the client library presents it to the driver.
struct Application {
    /// The smallest that the driver accepts.
    static constexpr uint16_t kBlockSize = 294;

    Application() { control.environment = &environment; }
    Application(const Application&) = delete;

    /// A request whose SQLCA is fresh.
    sqljra request(uint16_t requestClass, uint16_t type);
    /// One about the cursor NULLID.`package`, section 7.
    sqljra cursorRequest(uint16_t type, sqlda* output = nullptr, const char* package = "PKG");

    sqlcp_retflags run(sqljra request) { return sqlc_ar0(&control, &request); }
    sqlcp_retflags run(uint16_t connectionType);
    /// Runs a start, for which the reply must have been queued.
    sqlcp_retflags start(const char* user = "anna", const char* password = "secret");
    /// Starts with a server that answers, and forgets the calls that this took.
    void connect();
    /// Disconnects and releases what the driver leaves to the client library.
    void end();

    sqleacb environment{.secondState = 9, .clientWord = 0x0012ABCD, .codePage = 819};
    sqlj_acb control{};
    sqlca ca{};
    RequestOptions options{};
    StartupArea startup{};
};

/// The stream of a start-up reply.
std::string startupReply(uint16_t blockSize, std::string_view signature = "RAROZA   ");

inline void setArea(sqljra& request, size_t index, size_t length, const void* data) {
    request.areas[index] = {length, areaKind::kBytes, const_cast<void*>(data)};
}
