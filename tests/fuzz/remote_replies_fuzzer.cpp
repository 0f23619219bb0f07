// The replies of a database server. The input is a series of steps: a byte that chooses the request
// (the start comes first), a 16-bit length, and that many bytes of its reply. Replies that a
// request leaves unread are there for the next one.
#include <cstdlib>

#include "requester_test/scripted_comm.h"

namespace {

using namespace statementRequest;

constexpr uint16_t kRequests[] = {kOpen, kFetch, kClose, kDescribe, kCompound, kCompoundResults, 4};

void check(bool condition) {
    if (!condition) abort();
}

void runRequest(Application& app, uint8_t choice) {
    uint16_t type = kRequests[(choice & 0x0F) % std::size(kRequests)];
    HostVariables output(6);
    output.add(497, 4, "00000000", "0000").add(449, 3, "0000000000", "0000").add(460, 2, "0000");
    output.add(464, 1, "00000000").add(476, 1, "0000").add(484, 0x0301, "0000");
    std::vector<uint8_t> records(kCompoundResultSize);
    sqlcmpnd compound{1, 0, {{0, nullptr, output.area()}}, 1, records.data()};

    sqljra request = app.cursorRequest(type, output.area(), (choice & 0x10) != 0 ? "A" : "B");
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
    Application app;
    ByteReader input({data, size});
    while (input.remaining() > 0) {
        auto choice = input.read<uint8_t>();
        size_t length = input.read<be16>();
        std::string_view reply = asText(input.take(std::min(length, input.remaining())));
        const sqlcacb* connection = app.environment.connection;
        if (!reply.empty())
            script.reply(reply,
                         connection ? connection->blockSize : script.configuration.blockSize);
        if (connection) {
            runRequest(app, choice);
        } else {
            app.start();
        }
    }
    app.end();
    check(script.liveHandles == 0);
    return 0;
}
