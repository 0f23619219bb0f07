// libvcpic.so as libvek loads it, talking through the local CPI-C to a partner in another process.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "connection.h"
#include "cpic_test/test_network.h"
#include "support/process.h"
#include "support/vek_memory.h"

namespace {

struct Client : ConnectData {
    sqlcc_comhandle* handle = nullptr;
    sqlcc_cond cond{};
    uint8_t* buffer = nullptr;
    uint32_t size = 0;

    /// Binds the driver and gets the largest buffer.
    int bind() {
        sqlcc_init_struct init{NodeProtocol::appc};
        if (int rc = sqlccinit(&init, &handle, &cond)) return rc;
        return sqlccgetbuffer(handle, 40000, &buffer, &size, &cond);
    }

    ~Client() {
        EXPECT_EQ(buffer ? sqlccfreebuffer(handle, buffer, &cond) : 0, 0);
        EXPECT_EQ(sqlccterm(handle, &cond), 0);
    }

    int connect() { return sqlccconnr(&request, handle, &cond); }
    int disconnect() { return sqlccdisc(handle, sqlcc_disc_type::normal, &cond); }

    int send(const std::string& content) {
        std::string data = record(content);
        uint32_t sent = 0;
        return sqlccsend(handle, data.data(), data.size(), &sent, sqlcc_send_type::data, 0, &cond);
    }

    /// A record's content, or the outcome of a failure.
    std::string receive(bool immediate = false) {
        uint32_t count = 0;
        int rc = sqlccrecv(handle, &buffer, size, &count, sqlcc_recv_type::record, 1, 0, immediate,
                           &cond);
        return rc == 0 ? std::string(buffer + 2, buffer + count) : outcomeOf(rc, cond);
    }
};

/// Sends each turn's records back until the caller ends. Gives 0 for a normal end.
int echo(Side side) {
    for (std::vector<std::string> records;;) {
        Side::Received got = side.receive();
        if (got.rc != CM_OK) return got.rc == CM_DEALLOCATED_NORMAL ? 0 : got.rc;
        records.push_back(got.bytes);
        if (got.status != CM_SEND_RECEIVED) continue;
        for (const std::string& bytes : std::exchange(records, {})) side.send(bytes);
    }
}

/// Sends an answer without the turn, which the caller then has to ask for, and echoes from then on.
int answerWithoutTheTurn(Side& side, const std::string& content) {
    side.send(record(content));
    side.call(CMFLUS);
    bool wanted = eventually([&] { return side.partnerWantsToSend(); });
    return wanted ? echo(side) : 2;
}

/// Each test starts with the allocator fresh.
class Loaded : public testing::Test {
protected:
    void SetUp() override { vekMemory = {}; }
};

TEST_F(Loaded, CarriesSmallAndBulkTurnsBothWays) {
    TestNetwork network;
    Process partner([&] { return echo(network.accept()); });
    Client client;
    ASSERT_EQ(client.bind(), 0);
    EXPECT_EQ(client.size, 32767u);
    ASSERT_EQ(client.connect(), 0);

    for (int records : {1, 60, 2}) {
        auto content = [&](int i) { return std::string(32765 - i * i * 9, 'a' + i % 26); };
        for (int i = 0; i < records; ++i) ASSERT_EQ(client.send(content(i)), 0);
        for (int i = 0; i < records; ++i) ASSERT_TRUE(client.receive() == content(i)) << i;
    }
    EXPECT_EQ(client.disconnect(), 0);
    EXPECT_EQ(partner.wait(), 0);
}

TEST_F(Loaded, AChildInterruptsAPendingRequestOnASecondConversation) {
    TestNetwork network;
    Process partner([&] {
        Side main = network.accept();
        main.receive();
        Side second = network.accept();
        const Allocation& asked = second.allocation;
        std::string seen = second.receive().bytes.substr(2);
        for (const char* text : {asked.tpName, asked.modeName, asked.userId, asked.password}) {
            seen.append(" ").append(text);
        }
        second.send(record("done"));
        if (second.receive().rc != CM_DEALLOCATED_NORMAL) return 1;
        return answerWithoutTheTurn(main, seen);
    });
    Client client;
    ASSERT_EQ(client.bind(), 0);
    ASSERT_EQ(client.connect(), 0);
    client.send("a long request");
    EXPECT_EQ(client.receive(true), "16");

    Process child([&] {
        std::string message = record("stop");
        uint32_t sent = 0;
        return sqlccintrr(client.handle, message.data(), message.size(), ServerKind::version2,
                          &sent, &client.cond) != 0 ||
               sent != 6;
    });
    EXPECT_EQ(child.wait(), 0);
    EXPECT_EQ(client.receive(), "stop NODETP MODE2 ann sesame");

    EXPECT_EQ(client.send("next"), 0);
    EXPECT_EQ(client.receive(), "next");
    EXPECT_EQ(client.disconnect(), 0);
    EXPECT_EQ(partner.wait(), 0);
}

TEST_F(Loaded, SendsAfterAReceiveImmediateTookARecordWithoutTheTurn) {
    TestNetwork network;
    Process partner([&] {
        Side main = network.accept();
        main.receive();
        return answerWithoutTheTurn(main, "early");
    });
    Client client;
    ASSERT_EQ(client.bind(), 0);
    ASSERT_EQ(client.connect(), 0);
    ASSERT_EQ(client.send("ask"), 0);
    std::string early;
    EXPECT_TRUE(eventually([&] { return (early = client.receive(true)) != "16"; }));
    EXPECT_EQ(early, "early");

    ASSERT_EQ(client.send("next"), 0) << outcomeOf(1, client.cond);
    EXPECT_EQ(client.receive(), "next");
    EXPECT_EQ(client.disconnect(), 0);
    EXPECT_EQ(partner.wait(), 0);
}

TEST_F(Loaded, ReportsAPartnerThatIsUnknownAbsentOrUnwilling) {
    const struct {
        const char* destination;
        CM_INT32 rejection;
        const char* outcome;
    } cases[] = {
        {"UNKNOWN", 0, "99 8|UNKNOWN"},
        {"NOBODY", 0, "54 8|1|*|*|APPC|CPI-C|NETA.DBSRV|cmallc"},
        {"DBSIDE", CM_SECURITY_NOT_VALID, "146 8|0|NOT SPECIFIED"},
        {"DBSIDE", CM_TPN_NOT_RECOGNIZED, "54 8|9|*|*|APPC|CPI-C|NETA.DBSRV|cmrcv"},
    };
    TestNetwork network;
    for (const auto& test : cases) {
        Client client;
        ASSERT_EQ(client.bind(), 0);
        sqlccputapplid(client.handle, "NETA.DBSRV.1", &client.cond);
        client.setDestination(test.destination);
        if (int rc = client.connect()) {
            EXPECT_EQ(outcomeOf(rc, client.cond), test.outcome);
            continue;
        }
        Side side = network.accept();
        cpicReject(&side.id, test.rejection);
        client.send("request");
        EXPECT_EQ(client.receive(), test.outcome);
    }
}

TEST_F(Loaded, EveryFailedAllocationGivesItsCodeAndLeavesNothing) {
    int failures = sweepAllocations([] {
        Client client;
        int rc = client.bind();
        EXPECT_EQ(rc, allocationFailed() ? 60 : 0);
        EXPECT_EQ(client.size, allocationFailed() ? 0u : 32767u);
    });
    EXPECT_EQ(failures, 6);
}

TEST_F(Loaded, OnlyAppcHasADriverAndThatExportsOnlyItsEntry) {
    Client client;
    sqlcc_init_struct init{NodeProtocol::tcpip};
    EXPECT_EQ(sqlccinit(&init, &client.handle, &client.cond), 91);
    EXPECT_STREQ(client.handle->driverName, "for protocol 3");

    void* library = dlopen(buildPath("lib/libvcpic.so").c_str(), RTLD_NOW);
    ASSERT_TRUE(library) << dlerror();
    EXPECT_TRUE(dlsym(library, "sqlcccpicinit"));
    EXPECT_FALSE(dlsym(library, "_Z13sqlcccpicsendP15sqlcc_comhandleP10sqlcc_cond"));
}

}  // namespace
