// The bytes of requests, and what replies do to the caller's areas.
#include "fixture.h"

namespace {

using namespace statementRequest;

class Requests : public Requester {
protected:
    void SetUp() override { app.connect(); }

    sqljra statement(uint16_t type, sqlda* input = nullptr, sqlda* output = nullptr) {
        sqljra request = app.request(2, type);
        if (input != nullptr) request.areas[1] = {16U + 44 * input->sqln, 5, input};
        if (output != nullptr) request.areas[2] = {0, 5, output};
        return request;
    }
};

TEST_F(Requests, InputsTravelInTheirOwnLengthsAndNoAddressOrLeftoverDoes) {
    const struct {
        int16_t type, length;
        std::string data, indicator, sent;
    } values[] = {
        {460, 10, "'AB' 00 'leftovr'", "", "'AB' 00"},
        {460, 2, "'AB'", "", "'AB'"},
        {449, 5, "0002 'hello'", "0000", "0000 0002 'he'"},
        {464, 3, "0001 'aabbcc'", "", "0001 'aa'"},
        {468, 2, "'aabb'", "", "'aabb'"},
        {476, 4, "03 'four'", "", "03 'fou'"},
        {484, 0x0702, "1234567c", "", "1234567c"},
        {497, 4, "0000002a", "ffff", "ffff"},
        {501, 2, "0007", "", "0000 0007"},
        {385, 1, "'d'", "0005", "0005 'd'"},
        {404, 4, "'blob'", "", ""},
    };
    HostVariables input(12), output(3);
    std::string entries, data;
    for (const auto& v : values) {
        input.add(v.type, v.length, v.data, v.indicator);
        entries += areaEntry(v.type, v.length, 1, !v.indicator.empty());
        data += fromHex(v.sent);
    }
    output.add(449, 2, "00000000", "0000").add(481, 8, "0000000000000000");
    sqljra request = statement(4, input.area(), output.area());
    setArea(request, 20, 4, "last");
    setArea(request, 5, 5, "first");
    request.areas[9] = {2, 1, nullptr};
    reply(kSuccess + "\xff");

    EXPECT_EQ(ending(app.run(request)), "0000 0 SQL02012");
    Image fixed(fixedPart(2, 4, 0, {{1, 544, 5}, {2, 148, 5}, {5, 5}, {9, 2}, {20, 4}}));
    EXPECT_EQ(takeSent(),
              toHex(fixed.put32(28 + 12 * 9, 0).bytes +
                    fromHex("0000015b 00000024 00000010 0000000b 00000002"
                            "00000003 00000002 00000004 00000004 00000004 00000004 00000004"
                            "00000000 00000002 00000001 00000000 'first' 0000 'last'") +
                    areaHeader(12, 11) + entries + areaHeader(3, 2) + areaEntry(449, 2, 1, 0) +
                    areaEntry(481, 8, 1, 0xFFFFFFFF) + data));
}

TEST_F(Requests, AnInputAreaCanGoWithoutDataOrBeMadeFromNames) {
    HostVariables input(1);
    input.add(497, 4, "00000001", "0000");
    reply(kSuccess);
    app.run(statement(kInputWithoutData, input.area()));
    EXPECT_EQ(takeSent(), toHex(fixedPart(2, 3, 0, {{1, 60, 5}}) + Image(20).put32(0, 292).bytes +
                                areaHeader(1, 1) + areaEntry(497, 4, 1, 1)));

    const std::string longName(40, 'n');
    const char* names[] = {"ID", longName.c_str()};
    sqljra request = statement(kInputNames);
    setArea(request, 11, 2, names);
    reply(kSuccess);
    app.run(request);
    EXPECT_EQ(takeSent(),
              toHex(fixedPart(2, 13, 0, {{1, 104, 5}, {11, 8}}) + Image(20).put32(0, 300).bytes +
                    fromHex("00000001 00000001") + areaHeader(2, 2, std::string(8, '\0')) +
                    areaEntry(0, 0, 0, 0, "ID") + areaEntry(0, 0, 0, 0, longName.substr(0, 30))));
}

TEST_F(Requests, AnAreaOfAnyLengthIsSentWholeInFullBlocks) {
    for (uint32_t length : {0, 1, 292, 293, 70'000}) {
        std::string text;
        while (text.size() < length) text += static_cast<char>(text.size() % 251);
        sqljra request = statement(4);
        setArea(request, 5, length, text.data());
        reply(kSuccess);
        EXPECT_EQ(app.run(request), 0);
        EXPECT_EQ(script.sent.size(), 1 + (length + 291) / 292);
        EXPECT_TRUE(takeSent() == toHex(fixedPart(2, 4, 0, {{5, length}}) +
                                        Image(20).put32(0, 292 + length).bytes + text));
    }
}

TEST_F(Requests, ARequestThatDidNotGoOutIsNotWaitedFor) {
    HostVariables input(31);
    for (int i = 0; i < 30; ++i) input.add(500, 2, "0001");
    vekMemory.failAllocation = vekMemory.allocations + 1;
    reply(kSuccess);
    EXPECT_EQ(app.run(statement(4, input.area())), 0);
    takeCalls();
    input.add(500, 2, "0001");
    EXPECT_EQ(ending(app.run(statement(4, input.area()))), "0040 -1219 SQLCPSND");

    HostVariables tooLong(1);
    tooLong.add(448, 2, "0003 'ab'");
    EXPECT_EQ(ending(app.run(statement(4, tooLong.area()))), "0040 -804 SQLCPREQ");

    sqljra request = statement(4);
    app.ca.sqlcode = -7;
    EXPECT_EQ(ending(app.run(request)), "0040 -7 ");
    EXPECT_EQ(takeCalls(), "");

    script.failures["send"] = 54;
    EXPECT_EQ(ending(app.run(statement(4))), "0140 -30081 SQLCPSND");
    EXPECT_EQ(ending(app.run(statement(4, input.area()))), "0140 -30081 SQLCPMD");
    EXPECT_EQ(takeCalls(), "send send ");

    script.failures.clear();
    vekMemory.failRelease = vekMemory.releases + 1;
    EXPECT_EQ(ending(app.run(statement(4, input.area()))), "0140 -83 SQLCPSND");
    leftOnPurpose = 1;
}

TEST_F(Requests, ARowFillsItsVariablesAndAValueTooLongSpoilsNoOther) {
    HostVariables row(8);
    row.add(497, 4, "eeeeeeee", "eeee").add(449, 3, "eeeeeeeeee", "eeee").add(460, 4, "eeeeeeee");
    row.add(472, 1, "eeeeeeee").add(476, 2, "eeeeee").add(484, 0x0301, "eeee").add(501, 2, "eeee");
    reply(kSuccess + fromHex("00 ffff 0000 0002 'ab' 'c' 00 0001 'dd' 01 'e' 123c 0000 0102"));
    EXPECT_EQ(ending(app.run(statement(kFetch, nullptr, row.area()))), "0000 0 SQL02012");
    EXPECT_EQ(row.show(), "ffff:eeeeeeee 0000:00026162ee :6300eeee :00016464 :0165ee :123c :0102 ");

    reply(kSuccess + fromHex("00 0000 00000001 0000 0190") + std::string(400, 'a') +
          fromHex("'cccc' 0002 'ddDD' 03 'eeE' 456d 0000 0304"));
    EXPECT_EQ(ending(app.run(statement(kFetch, nullptr, row.area()))), "0040 -804 SQLCPREQ");
    EXPECT_EQ(row.show(), "0000:00000001 0000:0003616161 :63636363 :00016464 :026565 :456d :0304 ");
    EXPECT_TRUE(script.arrivals.empty());
}

TEST_F(Requests, AnOutcomeReplacesTheSqlcaOnlyWhenOneIsSent) {
    sqljra request = statement(4);
    padText(app.ca.sqlerrmc, "kept");
    app.ca.sqlcode = 5;
    reply(kSuccess);
    EXPECT_EQ(ending(app.run(request)), "0000 0 SQL02012");
    EXPECT_EQ(trimRight(fieldText(app.ca.sqlerrmc)), "kept");

    reply(Image(outcome(0, -204)).put16(19, 0x7FFF).bytes);
    EXPECT_EQ(ending(app.run(request)), "0000 -204 SERVER");
    EXPECT_EQ(app.ca.sqlerrml, 70);
}

TEST_F(Requests, ADescriptionSetsNeitherACapacityNorAPointer) {
    HostVariables output(2);
    output.add(496, 4, "00000000");
    const std::string before(asText(bytesOf(output.area()->sqlvar[0])));
    reply(kSuccess + fromHex("0000 0005"));
    EXPECT_EQ(app.run(statement(kDescribe, nullptr, output.area())), 0);
    EXPECT_EQ(output.area()->sqld, 5);
    EXPECT_EQ(asText(bytesOf(output.area()->sqlvar[0])), before);
    EXPECT_TRUE(takeSent().ends_with(toHex(areaHeader(2, 0))));

    reply(kSuccess + fromHex("0000 0001") + areaHeader(900, 900, "SQLDA 2 ") +
          Image(areaEntry(449, 9, 0x7FFF0333, 0xDEADBEEF, "NAME")).put16(12, 999).bytes);
    EXPECT_EQ(app.run(statement(kDescribeSecondForm, nullptr, output.area())), 0);
    const sqlda& area = *output.area();
    EXPECT_TRUE(area.sqln == 2 && area.sqld == 1 && !isDoubled(area));
    const sqlvar& column = area.sqlvar[0];
    EXPECT_TRUE(column.sqltype == 449 && column.sqllen == 9 && column.sqlind == nullptr);
    EXPECT_EQ(describedCodePage(column), 819U);
    EXPECT_EQ(column.sqlname.length, 30);
    EXPECT_STREQ(column.sqlname.data, "NAME");
}

TEST_F(Requests, ACompoundStatementCarriesEachSubStatementAndGetsItsRows) {
    HostVariables first(1), second(1), result(1);
    first.add(500, 2, "0001");
    second.add(449, 4, "0001 'z...'", "0000");
    result.add(497, 4, "00000000");
    std::vector<uint8_t> records(3 * 208);
    sqlcmpnd compound{.count = 3,
                      .statements = {{7, first.area()}, {8}, {9, second.area(), result.area()}},
                      .results = records.data()};
    auto request = [&](uint16_t type) {
        sqljra made = statement(type);
        setArea(made, 10, 152, &compound);
        return made;
    };
    reply(kSuccess + fromHex("00 0000 0000002a"));
    EXPECT_EQ(app.run(request(kCompound)), 0);
    EXPECT_EQ(result.show(), ":0000002a ");
    Image image(152);
    image.put32(0, 3).put32(8, 7).put32(12, 1).put32(20, 8).put32(32, 9).put32(36, 1).put32(40, 1);
    EXPECT_EQ(
        takeSent(),
        toHex(fixedPart(2, 24, 0, {{10, 152}}) +
              fromHex("0000027f 00000000 00000006 00000002 00000000 00000002 00000003") +
              image.put32(144, 1).bytes + areaHeader(1, 1) + areaEntry(500, 2, 1) +
              fromHex("0001") + areaHeader(1, 1) + areaEntry(449, 4, 1, 1) + areaHeader(1, 1) +
              areaEntry(497, 4, 1, 0xFFFFFFFF) + fromHex("0000 0001 'z'")));

    // A result for each sub-statement, whatever the count word held before; one more is too many.
    reply(kSuccess + fromHex("00000003 00000063") + std::string(208, 'a') + std::string(416, 'b'));
    EXPECT_EQ(ending(app.run(request(kCompoundResults))), "0000 0 SQL02012");
    EXPECT_TRUE(compound.resultCount == 3 && compound.resultWord == 99);
    EXPECT_EQ(asText(records), std::string(208, 'a') + std::string(416, 'b'));
    reply(kSuccess + fromHex("00000004 00000064"));
    EXPECT_EQ(ending(app.run(request(kCompoundResults))), "0140 -30081 SQLCPRRV");
    EXPECT_TRUE(compound.resultCount == 3 && compound.resultWord == 99);
    EXPECT_TRUE(script.arrivals.empty());

    takeCalls();
    for (int failing : {1, 2}) {
        vekMemory.failAllocation = vekMemory.allocations + failing;
        EXPECT_EQ(ending(app.run(request(kCompoundSecondForm))), "0040 -1219 SQLCPREQ");
    }
    second.area()->sqlvar[0].sqllen = 0;
    EXPECT_EQ(ending(app.run(request(kCompound))), "0040 -804 SQLCPREQ");
    second.area()->sqlvar[0].sqllen = 4;
    compound.count = 12;
    EXPECT_EQ(ending(app.run(request(kCompound))), "0040 -804 SQLCPREQ");
    EXPECT_EQ(takeCalls(), "");
}

TEST_F(Requests, AReplyCanBeCollectedByALaterRequest) {
    auto half = [&](uint16_t type, uint8_t mode) {
        app.options.mode = mode;
        sqljra request = statement(type);
        setArea(request, 3, 4, &app.options);
        app.run(request);
        return takeCalls() + std::to_string(app.ca.sqlcode);
    };
    app.environment.connection->handle->receiveImmediate = 1;
    script.arrivals = {{"", 16}, {"", 16}};
    reply(outcome(0, 7));
    reply(kSuccess);
    EXPECT_EQ(half(kSplittable1, 1), "send send 0");
    EXPECT_EQ(half(kSplittable2, 2), "poll 16");
    EXPECT_EQ(half(kSplittable1, 2), "poll 16");
    EXPECT_EQ(half(kSplittable1, 1), "poll 7");
    EXPECT_EQ(half(4, 1), "send send poll 0");
}

TEST_F(Requests, TheRestOfAReplyIsAwaitedAsTheReceiveModeSays) {
    HostVariables row(1);
    row.add(452, 300, toHex(std::string(300, '.')));
    auto fetch = [&](const std::vector<CommScript::Arrival>& between) {
        script.arrivals.clear();
        reply(kSuccess + '\0' + std::string(300, 'x'));
        // Inserting nothing into the middle of a deque may leave an element moved from.
        if (!between.empty()) {
            script.arrivals.insert(script.arrivals.begin() + 1, between.begin(), between.end());
        }
        return ending(app.run(statement(kFetch, nullptr, row.area())));
    };
    EXPECT_EQ(fetch({{"", 72}}), "0140 -1224 SQLCPGD1");
    EXPECT_EQ(fetch({{fromHex("0126 'short'")}}), "0140 -30081 SQLCPGD1");
    app.environment.connection->receiveMode = 0;
    script.pendingInterrupt = 0x100;
    EXPECT_EQ(fetch({{"", 72}, {"", 72}}), "0000 0 SQL02012");
    EXPECT_EQ(row.show(), ":" + toHex(std::string(300, 'x')) + " ");
    script.pendingInterrupt = 1;
    EXPECT_EQ(fetch({}), "0140 -1224 SQLCPGD2");
}

}  // namespace
