// The edges of the block stream: the largest block, the row count at a block's end, and how each
// receive asks for its trace.
#include "fixture.h"

namespace {

using namespace statementRequest;

TEST_F(Requester, NoBlockIsLargerThan0x7FFFWhateverIsConfigured) {
    const std::string wide(0x9000, 'w');
    const struct {
        uint16_t configured, used;
    } cases[] = {{0x7FFE, 0x7FFE}, {0x7FFF, 0x7FFF}, {0x8000, 0x7FFF}, {0xFFFF, 0x7FFF}};
    for (auto [configured, used] : cases) {
        SCOPED_TRACE(configured);
        script = {};
        script.configuration.blockSize = configured;
        script.reply(startupReply(used), used);
        EXPECT_EQ(app.start(), 0);
        EXPECT_EQ(script.receives, std::to_string(used) + "/1 ");
        EXPECT_EQ(app.environment.connection->blockSize, used);
        EXPECT_EQ(vekMemory.live[app.environment.connection->ioBuffer], used);

        script.sent.clear();
        script.reply(kSuccess, used);
        sqljra request = app.request(2, 4);
        setArea(request, 5, wide.size(), wide.data());
        EXPECT_EQ(app.run(request), 0);
        ASSERT_EQ(script.sent.size(), 2U);
        EXPECT_EQ(script.sent[0].size(), used);
        EXPECT_EQ(Image(script.sent[0]).get16(0), used);
        app.end();
    }
}

TEST_F(Requester, AnOpenReplyHasARowCountOnlyWhereFourBytesRemainForIt) {
    // Seven integers: the reply's head and description take 331 bytes.
    std::string description = fromHex("0010 ff 0000 0007") + areaHeader(7, 7);
    for (int i = 0; i < 7; ++i) description += areaEntry(496, 4);
    const std::string row = fromHex(
        "0000 ff 00 00000001 00000002 00000003 00000004 00000005"
        "00000006 00000007");
    const struct {
        uint16_t blockSize;
        std::string rest;
        std::string fetches;
    } cases[] = {
        // The count fills the first block, and its row comes in the second.
        {337, fromHex("0001 0000") + row, "1 7s"},
        // Three bytes are too few for a count: the rows come with the first FETCH.
        {336, fromHex("0001 00"), "1s 7s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.blockSize);
        script = {};
        script.reply(startupReply(c.blockSize), script.configuration.blockSize);
        ASSERT_EQ(app.start(), 0);
        script.reply(description + c.rest, c.blockSize);
        ASSERT_EQ(app.run(app.cursorRequest(kOpen)), 0);
        ASSERT_EQ(script.sent.size(), 2U);
        EXPECT_EQ(Image(script.sent[1]).get16(0), script.sent[1].size());
        for (char fetch : c.fetches) {
            if (fetch == 's') script.reply(fromHex("0001 0000") + row, c.blockSize);
        }

        HostVariables values(7);
        for (int i = 0; i < 7; ++i) values.add(496, 4, "00000000");
        std::string fetches;
        for (int column : {0, 6}) {
            takeCalls();
            app.run(app.cursorRequest(kFetch, values.area()));
            std::string sent = contains(takeCalls(), "send") ? "s" : "";
            sqlvar& variable = values.area()->sqlvar[column];
            fetches += (fetches.empty() ? "" : " ") +
                       std::to_string(ByteReader({variable.sqldata, 4}).read<sbe32>()) + sent;
            EXPECT_EQ(app.ca.sqlcode, 0);
        }
        EXPECT_EQ(fetches, c.fetches);
        EXPECT_TRUE(script.arrivals.empty());
        app.end();
    }
}

TEST_F(Requester, OnlyTheReceivesOfThePollingLoopLeaveTheirDataOutOfTheShortTrace) {
    app.connect();
    HostVariables row(1);
    row.add(452, 300, toHex(std::string(300, '.')));
    auto fetch = [&](const std::vector<CommScript::Arrival>& between) {
        script.receives.clear();
        reply(kSuccess + '\0' + std::string(300, 'x'));
        // Inserting nothing into the middle of a deque may leave an element moved from.
        if (!between.empty()) {
            script.arrivals.insert(script.arrivals.begin() + 1, between.begin(), between.end());
        }
        sqljra request = app.request(2, kFetch);
        request.areas[2] = {0, 5, row.area()};
        EXPECT_EQ(ending(app.run(request)), "0000 0 SQL02012") << script.receives;
        return script.receives;
    };
    EXPECT_EQ(fetch({}), "294/1 294/1 ");
    app.environment.connection->receiveMode = 0;
    EXPECT_EQ(fetch({{"", 72}, {"", 72}}), "294/1 294/0 294/0 294/0 ");
    EXPECT_TRUE(script.arrivals.empty());

    // Without memory for the rows, the OPEN closes its cursor and opens it again unblocked.
    reply(fromHex("0010 ff 0000 0001") + areaHeader(1, 1) + areaEntry(496, 4) +
          fromHex("0001 0000 0000 ff 00 00000001"));
    reply(kSuccess);
    reply(kSuccess + fromHex("ffff"));
    vekMemory.failAllocation = vekMemory.allocations + 4;
    script.receives.clear();
    EXPECT_EQ(app.run(app.cursorRequest(kOpen)), 0);
    EXPECT_EQ(script.receives, "294/1 294/1 294/1 ");
    EXPECT_TRUE(script.arrivals.empty());
}

}  // namespace
