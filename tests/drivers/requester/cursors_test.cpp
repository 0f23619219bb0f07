// Blocked cursors, and whole sessions under failing allocations and replies that end early.
#include "fixture.h"
#include "requester/cursor_blocks.h"
#include "requester/rows.h"

namespace {

using namespace statementRequest;

/// Rows of an integer and a nullable varying text of up to three bytes.
const std::string kDescription =
    fromHex("0000 0002") + areaHeader(2, 2) + areaEntry(496, 4) + areaEntry(449, 3, 819);

/// One that needs more than a block.
std::string wideDescription() {
    std::string entries;
    for (int i = 0; i < 7; ++i) entries += areaEntry(448, 300);
    return fromHex("0000 0007") + areaHeader(7, 7) + entries;
}

std::string values(uint32_t number) {
    return Image().put32(1, number).bytes + fromHex("0000 0001 'v'");
}
std::string head(uint16_t flags) { return Image().put16(0, flags).put8(2, 0xFF).bytes; }
std::string rowCount(uint16_t count) { return Image(4).put16(0, count).bytes; }

std::string blockedOpen(uint16_t flags = 0x0010) {
    return head(flags) + kDescription + rowCount(2) + kSuccess + values(1) + kSuccess + values(2);
}

class Cursors : public Requester {
protected:
    Cursors() { row.add(496, 4, "00000000").add(453, 2, "0000", "0000"); }
    void SetUp() override { app.connect(); }

    sqlcp_retflags open(const std::string& answer, const char* package = "PKG") {
        reply(answer);
        sqlcp_retflags status = app.run(app.cursorRequest(kOpen, nullptr, package));
        takeCalls();
        return status;
    }

    /// The row's number or else the SQLCODE, and an "s" if the server was asked.
    std::string fetch(const char* package = "PKG") {
        app.run(app.cursorRequest(kFetch, row.area(), package));
        int32_t number = ByteReader({row.area()->sqlvar[0].sqldata, 4}).read<sbe32>();
        return std::to_string(app.ca.sqlcode != 0 ? app.ca.sqlcode.get() : number) +
               (contains(takeCalls(), "send") ? "s" : "");
    }

    bool hasBlock() const { return app.environment.connection->cursors != nullptr; }

    HostVariables row{2};
};

TEST_F(Cursors, RowsAreServedFromTheirBlockUntilItIsUsedUp) {
    const std::vector<AreaBytes> identity = {{6, 6}, {7, 2}, {8, 3}};
    auto with = [&](AreaBytes extra) {
        std::vector<AreaBytes> areas = identity;
        areas.push_back(extra);
        return areas;
    };
    EXPECT_EQ(open(blockedOpen()), 0);
    EXPECT_EQ(takeSent(), toHex(fixedPart(2, 5, 0, with({3, 4})) + Image(20).put32(0, 307).bytes +
                                fromHex("00000001 'NULLID' 0007 'PKG'")));
    EXPECT_EQ(ending(app.run(app.cursorRequest(kOpen))), "1040 -502 SQLCPCCB");
    EXPECT_EQ(fetch(), "1");
    EXPECT_EQ(row.show(), ":00000001 0000:7620 ");
    EXPECT_EQ(fetch("pkg"), "2");

    reply(rowCount(3) + kSuccess + values(3) + outcome(0, 55) + fromHex("00 00000004 ffff") +
          fromHex("0000 ff ff"));
    EXPECT_EQ(fetch(), "3s");
    EXPECT_EQ(takeSent(),
              toHex(fixedPart(2, 6, 0, with({2, 0, 5})) +
                    Image(20).put32(0, 303).put32(16, 2).bytes + fromHex("'NULLID' 0007 'PKG'")));
    EXPECT_EQ(fetch(), "55");
    EXPECT_EQ(row.show(), ":00000004 ffff:7620 ");
    EXPECT_EQ(fetch(), "4");

    // Another name is another cursor, whose rows come one by one in the caller's own types.
    reply(kSuccess + fromHex("00 00000009 0000 'ab'"));
    EXPECT_EQ(fetch("PKG "), "9s");

    reply(rowCount(2) + outcome(0, -802) + outcome(0, 100));
    EXPECT_EQ(fetch(), "-802s");
    EXPECT_EQ(fetch(), "100");
    EXPECT_EQ(ending(app.run(app.cursorRequest(kFetch, row.area()))), "0040 100 SQLCPREQ");
    reply(kSuccess);
    EXPECT_EQ(app.run(app.cursorRequest(kClose)), 0);
    EXPECT_EQ(takeCalls(), "free send send receive ");
    EXPECT_FALSE(hasBlock());
}

TEST_F(Cursors, FlagsReleaseBlocksButNeverUnderTheReader) {
    const struct {
        uint16_t openFlags, laterFlags;
        bool kept;
    } cases[] = {
        {0x0010, 0x0001, false}, {0x0010, 0x0800, false}, {0x0018, 0x0002, false},
        {0x0018, 0x0400, false}, {0x0000, 0x0000, false}, {0x0011, 0x0000, false},
        {0x0018, 0x0803, true},  {0x0019, 0x0000, true},
    };
    for (const auto& c : cases) {
        reply(head(0x0002));
        app.run(app.request(2, 4));
        EXPECT_EQ(open(blockedOpen(c.openFlags)), 0);
        reply(head(c.laterFlags));
        app.run(app.request(2, 4));
        EXPECT_EQ(hasBlock(), c.kept) << c.openFlags << " " << c.laterFlags;
    }

    EXPECT_EQ(open(head(0x0010) + kDescription, "B"), 0);
    reply(rowCount(1) + head(0x0001) + values(5));
    EXPECT_EQ(fetch("B"), "5s");
    EXPECT_EQ(open(outcome(0, -1) + fromHex("ffff"), "B"), 0);
    EXPECT_EQ(open(head(0x0010) + kDescription + rowCount(1) + outcome(0x0080, -2), "B"), 0);
    EXPECT_EQ(fetch("B"), "-2");
    EXPECT_EQ(fetch(), "1");
    EXPECT_EQ(open(head(0x0010) + kDescription + rowCount(1) + outcome(0x0400, -3), "B"), 0);
    EXPECT_EQ(fetch("B"), "-3");
    EXPECT_FALSE(hasBlock());
}

TEST_F(Cursors, ADescriptionIsWalkedOnlyAsFarAsItCameAndTheFirstErrorOfARowStays) {
    open(head(0x0010) + fromHex("0000 0001") + areaHeader(500, 500) + areaEntry(496, 4) +
         rowCount(1) + kSuccess + fromHex("00 00000006"));
    EXPECT_EQ(fetch(), "6");
    EXPECT_EQ(fieldText(app.ca.sqlwarn).substr(0, 4), "W  W");

    // The first value is too long for its description, and the second only for its variable.
    HostVariables texts(2);
    texts.add(452, 1, "00").add(452, 1, "00");
    open(head(0x0010) + fromHex("0000 0002") + areaHeader(2, 2) + areaEntry(448, 1) +
             areaEntry(448, 2) + rowCount(1) + kSuccess + fromHex("00 0002 'ab' 0002 'cd'"),
         "B");
    EXPECT_EQ(ending(app.run(app.cursorRequest(kFetch, texts.area(), "B"))), "0040 -804 SQLCPREQ");
    EXPECT_EQ(texts.show(), ":61 :63 ");

    open(head(0x0010) + fromHex("ffff") + rowCount(1) + kSuccess + values(1), "C");
    EXPECT_EQ(fetch("C"), "-30081");
}

TEST_F(Cursors, WithoutMemoryForItsBlockACursorRunsUnblocked) {
    const std::string unblockedOpen = toHex(fromHex("00000000 'NULLID' 0007 'PKG'"));
    for (int failing : {1, 2}) {
        vekMemory.failAllocation = vekMemory.allocations + failing;
        EXPECT_EQ(ending(open(kSuccess + fromHex("ffff"))), "0060 0 SQL02012");
        EXPECT_TRUE(takeSent().ends_with(unblockedOpen));
    }
    const std::string longName(345, 'n');
    EXPECT_EQ(open(kSuccess + kDescription, longName.c_str()), 0x0020);

    vekMemory.failAllocation = vekMemory.allocations + 3;
    EXPECT_EQ(ending(open(blockedOpen())), "0040 -1219 SQLCPRRV");
    script.sent.clear();

    // The server blocks it already when the last allocation fails, so it is closed and reopened.
    vekMemory.failAllocation = vekMemory.allocations + 4;
    reply(blockedOpen());
    reply(kSuccess);
    EXPECT_EQ(ending(open(outcome(0, 3) + wideDescription())), "0000 3 SERVER");
    EXPECT_TRUE(script.arrivals.empty());
    ASSERT_EQ(script.sent.size(), 6U);
    EXPECT_EQ(toHex(script.sent[2].substr(2, 272)),
              toHex(fixedPart(2, 7, 9, {{6, 6}, {7, 2}, {8, 3}})));
    EXPECT_EQ(script.sent[4], script.sent[0]);
    EXPECT_EQ(toHex(script.sent[5].substr(2)), unblockedOpen);
    EXPECT_FALSE(hasBlock());

    sqlcp_ccb* cursor = nullptr;
    vekMemory.failAllocation = vekMemory.allocations + 1;
    EXPECT_EQ(ending(sqlcpccb(*app.environment.connection, cursor, {}, false, app.ca, false)),
              "0060 -973 SQLCPCCB");
    EXPECT_EQ(sqlcaToken(app.ca, 0), "QUERY_HEAP");
}

TEST_F(Cursors, AReleaseThatFailsEndsTheCloseBeforeItIsSent) {
    // A block's description, buffer, scratch area and own memory go back in this order.
    const std::string endings[] = {"0140 -83 SQLCPCCB", "0140 -902 SQLCPCCB", "0140 -83 SQLCPCCB",
                                   "0140 -83 SQLCPCCB"};
    for (int released = 0; released < 4; ++released) {
        open(blockedOpen());
        vekMemory.failRelease = vekMemory.releases + released + 1;
        EXPECT_EQ(ending(app.run(app.cursorRequest(kClose))), endings[released]);
        EXPECT_FALSE(contains(takeCalls(), "send") || hasBlock());
        leftOnPurpose += 4 - released;
    }
}

TEST_F(Cursors, AnOpenWhoseReplyIsPendingFindsItsBlockAgain) {
    script.arrivals = {{"", 16}};
    EXPECT_EQ(ending(app.run(app.cursorRequest(kOpen))), "0000 16 ");
    script.sent.clear();
    EXPECT_EQ(open(blockedOpen()), 0);
    EXPECT_TRUE(script.sent.empty());
    EXPECT_EQ(fetch(), "1");
}

TEST_F(Cursors, AnOpenThatIsAnsweredTwiceKeepsNothingOfTheFirstReply) {
    // With this SQLCODE the server makes the next OPEN find the block, and collect another reply.
    open(outcome(0x0010, 16) + kDescription);
    EXPECT_EQ(open(head(0x0010) + fromHex("ffff") + rowCount(1) + kSuccess + values(1)), 0);
    EXPECT_EQ(fetch(), "-30081");
}

TEST(Conversion, TheDoubleByteBlankFollowsTheCodePage) {
    const struct {
        uint16_t blank;
        std::vector<int16_t> codePages;
    } groups[] = {
        {0x8140,
         {301, 926, 927, 928, 932, 934, 936, 938, 941, 942, 943, 944, 946, 948, 1351, 5039}},
        {0xA140, {947, 950}},
        {0xA1A1, {949, 951, 954, 964, 970, 971, 1362, 1363, 1380, 1381, 1382, 1383}},
        {0x3000, {13488}},
        {0, {0, 1, 437, 819, 850, 933, 1208, 13487}},
    };
    for (const auto& [blank, codePages] : groups) {
        for (int16_t codePage : codePages) {
            EXPECT_EQ(conversionContext(codePage).doubleByteBlank, blank) << codePage;
        }
    }
}

/// A session in which each request gets one reply, whatever became of the requests before.
struct Step {
    uint16_t type;
    std::string reply;
};

const Step kSession[] = {
    {0, startupReply(Application::kBlockSize)},
    {kDescribe, outcome(0, 1) + wideDescription()},
    {kOpen, head(0x0018) + kDescription},
    {kFetch, rowCount(1) + outcome(0, 1) + values(1)},
    {4, kSuccess + fromHex("00 00000001 0000 'ab'")},
    {kCompound, kSuccess + fromHex("00 00000001 ffff")},
    {kCompoundResults, kSuccess + fromHex("00000001 00000000") + std::string(208, 'r')},
};

sqlcp_retflags runStep(Application& app, const Step& step, std::string_view reply,
                       int16_t inputs = 0) {
    script.arrivals.clear();
    script.reply(reply, Application::kBlockSize);
    if (step.type == 0) return app.start();

    HostVariables input(inputs), output(7);
    for (int i = 0; i < inputs; ++i) input.add(500, 2, "0001");
    output.add(496, 4, "00000000").add(453, 2, "0000", "0000");
    std::vector<uint8_t> records(2 * 208);
    sqlcmpnd compound{1, 0, {{0, input.area(), output.area()}}, 0, records.data()};
    bool isCompound = step.type == kCompound || step.type == kCompoundResults;
    sqljra request = app.cursorRequest(step.type, isCompound ? nullptr : output.area());
    request.areas[1] = {16U + 44 * inputs, 5, input.area()};
    if (isCompound) setArea(request, 10, 152, &compound);
    if (step.type == kOpen) {  // For a CLOSE and a second OPEN.
        script.reply(kSuccess, Application::kBlockSize);
        script.reply(kSuccess + fromHex("ffff"), Application::kBlockSize);
    }
    return app.run(request);
}

TEST_F(Requester, AReplyThatEndsAnywhereTooEarlyIsACommunicationFailure) {
    for (const Step& cut : kSession) {
        for (size_t length = 0; length < cut.reply.size(); ++length) {
            script = {};
            for (const Step* step = kSession; step != &cut; ++step) {
                ASSERT_EQ(runStep(app, *step, step->reply), 0);
            }
            ASSERT_EQ(runStep(app, cut, cut.reply.substr(0, length)), 0x0140)
                << cut.type << " " << length;
            ASSERT_LT(app.ca.sqlcode, 0);
            // Only a reply that stops with a full block leaves the driver asking for more.
            ASSERT_EQ(std::exchange(script.starvedReceives, 0), length > 0 && length % 292 == 0);
            app.end();
            ASSERT_TRUE(vekMemory.live.empty());
        }
    }
}

TEST_F(Requester, EveryAllocationMayFail) {
    int failures = sweepAllocations([&] {
        script = {};
        for (const Step& step : kSession) {
            sqlcp_retflags status = runStep(app, step, step.reply, 31);
            EXPECT_TRUE(allocationFailed() || (status == 0 && app.ca.sqlcode >= 0));
            if (!allocationFailed()) continue;
            // An OPEN may go on unblocked, and then leaves no block behind.
            EXPECT_TRUE(app.ca.sqlcode < 0 || step.type == kOpen) << step.type;
            EXPECT_TRUE(step.type != kOpen || app.environment.connection->cursors == nullptr);
            break;
        }
        app.end();
        EXPECT_EQ(script.starvedReceives, 0);
        EXPECT_EQ(script.liveHandles, 0);
    });
    EXPECT_GT(failures, 15);
}

}  // namespace
