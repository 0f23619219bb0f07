// The replies of a database server. The input is a series of steps: a byte that chooses the request
// (the start comes first), a 16-bit length, and that many bytes of its reply. Replies that a
// request leaves unread are there for the next one.
#include <cstdlib>

#include "requester_test/scripted_comm.h"
#include "support/vek_memory.h"

namespace {

using namespace statementRequest;

constexpr uint16_t kRequests[] = {kOpen, kFetch, kClose, kDescribe, kCompound, kCompoundResults, 4};

/// The bits of a step's first byte.
constexpr uint8_t kRequestBits = 0x0F;
constexpr uint8_t kSecondCursor = 0x10;
constexpr uint8_t kRawBlock = 0x20;       ///< the reply is one block that brings its own length
constexpr uint8_t kArrivesLate = 0x40;    ///< the first receive finds nothing yet
constexpr uint8_t kShortOfMemory = 0x80;  ///< one more byte says which allocation fails

void check(bool condition) {
    if (!condition) abort();
}

void queueReply(const Application& app, uint8_t choice, std::string_view reply) {
    const sqlcacb* connection = app.environment.connection;
    if ((choice & kArrivesLate) != 0) script.arrivals.push_back({"", commRc::kNothingYet});
    if ((choice & kRawBlock) != 0) {
        script.arrivals.push_back({std::string(reply)});
    } else if (!reply.empty()) {
        script.reply(reply, connection ? connection->blockSize : script.configuration.blockSize);
    }
}

void runRequest(Application& app, uint8_t choice) {
    uint16_t type = kRequests[(choice & kRequestBits) % std::size(kRequests)];
    HostVariables output(6);
    output.add(497, 4, "00000000", "0000").add(449, 3, "0000000000", "0000").add(460, 2, "0000");
    output.add(464, 1, "00000000").add(476, 1, "0000").add(484, 0x0301, "0000");
    std::vector<uint8_t> records(kCompoundResultSize);
    sqlcmpnd compound{1, 0, {{0, nullptr, output.area()}}, 1, records.data()};

    const char* package = (choice & kSecondCursor) != 0 ? "A" : "B";
    sqljra request = app.cursorRequest(type, output.area(), package);
    if (type == kCompound || type == kCompoundResults) {
        setArea(request, area::kCompound, kCompoundImageSize, &compound);
    }
    sqlcp_retflags status = app.run(request);
    check((status & retflag::kEnded) == 0 || app.ca.sqlcode < 0);
    check(output.area()->sqln == 6 && compound.resultCount <= 1);
    check(app.ca.sqlerrml >= 0 && app.ca.sqlerrml <= 70);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    script = {};
    vekMemory = {};
    Application app;
    ByteReader input({data, size});
    while (input.remaining() > 0) {
        auto choice = input.read<uint8_t>();
        bool shortOfMemory = (choice & kShortOfMemory) != 0;
        vekMemory.failAllocation =
            shortOfMemory ? vekMemory.allocations + input.read<uint8_t>() % 8 : 0;
        size_t length = input.read<be16>();
        queueReply(app, choice, asText(input.take(std::min(length, input.remaining()))));
        if (app.environment.connection != nullptr) {
            runRequest(app, choice);
        } else {
            app.start();
        }
    }
    app.end();
    check(script.liveHandles == 0 && vekMemory.live.empty());
    return 0;
}
