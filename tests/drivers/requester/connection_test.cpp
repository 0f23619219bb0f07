// The start and the ends of a connection, interrupts, error mapping and the trace.
#include <dlfcn.h>
#include <unistd.h>

#include "fixture.h"
#include "requester/error_mapping.h"
#include "support/process.h"

namespace {

using namespace connectionRequest;

TEST_F(Requester, AStartSendsItsRequestAndTakesTheServersData) {
    script.configuration.blockSize = 0x8000;
    script.reply(startupReply(1000), 0x7FFF);
    EXPECT_EQ(ending(app.start("ANNABELLES", "pass word")), "0000 0 SQL02012");

    EXPECT_EQ(takeCalls(), "init connect send-short receive ");
    EXPECT_EQ(takeSent(0x7FFF), toHex(fixedPart(1, 3, 11, {{4, 10}, {10, 9}, {13, 8}, {15, 37}}) +
                                      fromHex("00000164 00000000 00000000 00000000 00000000"
                                              "'ANNABELLES' 'pass word' '0012ABCD' 0000 0005") +
                                      std::string(33, '\0')));
    EXPECT_EQ(asText(bytesOf(script.security)),
              Image(40).put(0, "annabell").put32(12, 8).put(16, "pass").put32(36, 4).bytes);
    EXPECT_FALSE(contains(vekMemory.released, "pass word"));

    const sqlcacb& connection = *app.environment.connection;
    EXPECT_EQ(connection.blockSize, 1000);
    EXPECT_EQ(vekMemory.live[connection.ioBuffer], 1000U);
    EXPECT_EQ(connection.serverLevel, 258);
    EXPECT_EQ(asText(connection.serverData), "0123456789");
    EXPECT_EQ(toHex(asText(app.control.serverWord)), "beef");
    EXPECT_EQ(script.partner, 0x01020304U);
    EXPECT_EQ(script.applicationId, "NET.LU.4711");
    EXPECT_STREQ(app.startup.applicationId, "NET.LU.4711");
    EXPECT_EQ(app.control.started, 1U);
    EXPECT_EQ(app.environment.connectionState, 1);
    EXPECT_EQ(app.environment.secondState, 0);
    app.end();

    script.reply(startupReply(1000, "RAROZAX86"), 0x7FFF);
    app.start("a", "a-password-of-more-than-18");
    EXPECT_EQ(fieldText(script.security.password), "a-password-of-more");
    EXPECT_EQ(script.partner, 0x04030201U);
}

TEST_F(Requester, AConnectionHasAPoolOfItsOwnForItsBuffer) {
    using Pools = decltype(vekMemory.pools);
    // The server keeps the block size, or gives one that needs a new buffer.
    for (uint16_t offered : {1000, 600}) {
        SCOPED_TRACE(offered);
        script = {.configuration = {.blockSize = 1000, .queryHeapPages = 3}};
        script.reply(startupReply(offered), 1000);
        ASSERT_EQ(app.start(), 0);
        const sqlcacb& connection = *app.environment.connection;
        sqlo_pool own = connection.pool;
        EXPECT_EQ(vekMemory.pools, (Pools{{own, {19, 3 * 4096}}}));
        EXPECT_EQ(vekMemory.poolOf.at(connection.ioBuffer), own);
        EXPECT_EQ(vekMemory.poolOf.at(app.environment.connection), nullptr);
        app.end();
    }
}

TEST_F(Requester, AStartGoesInOneBlockSoThatItsShortTraceCannotShowThePassword) {
    // The image and its lengths, "anna", "secret", the client word and the start-up area.
    constexpr uint16_t kWhole = 2 + 272 + 20 + 4 + 6 + 8 + 37;
    constexpr size_t kTraced = 272;
    script.configuration.blockSize = kWhole;
    reply(startupReply(kWhole));
    EXPECT_EQ(app.start(), 0);
    EXPECT_EQ(takeCalls(), "init connect send-short receive ");
    ASSERT_EQ(script.sent.size(), 1U);
    EXPECT_EQ(script.sent[0].size(), kWhole);
    EXPECT_EQ(script.sent[0].find("secret"), kWhole - 6 - 8 - 37);
    EXPECT_GT(script.sent[0].find("secret"), kTraced);
    app.end();

    script = {.traceEvents = 0x10};
    script.configuration.blockSize = kWhole - 1;
    EXPECT_EQ(ending(app.start()), "0140 -10014 SQLCPSTR");
    EXPECT_EQ(sqlcaToken(app.ca, 0), std::to_string(kWhole));
    EXPECT_EQ(script.calls, "");
    EXPECT_TRUE(contains(script.trace, "#0403040a "));
    EXPECT_TRUE(app.environment.connection == nullptr && vekMemory.live.empty());
}

TEST_F(Requester, AFailedStartUndoesWhatItHadSetUp) {
    const std::string whole = "init connect send-short receive disconnect term ";
    const struct {
        std::string failing;
        int16_t result;
        std::string reply, ending, calls, token;
    } cases[] = {
        {"init", 91, "", "0140 -10013 SQLCPSTR", "init ", "libnone.so"},
        {"connect", 99, "", "0140 -1338 SQLCPSTR", "init connect term ", "17"},
        {"send-short", 146, "", "0140 -902 SQLCPSND", "init connect send-short disconnect term ",
         "146"},
        {"receive", 54, "", "0140 -30081 SQLCPRRV", whole, "17"},
        {"", 0, outcome(0, -1403), "0140 -1403 SERVER", whole},
        {"", 0, startupReply(293), "0140 -30081 SQLCPRRV", whole, "0"},
        {"", 0, startupReply(0x8000), "0140 -30081 SQLCPRRV", whole, "0"},
    };
    for (const auto& c : cases) {
        script = {.failures = {{c.failing, c.result}}};
        reply(c.reply);
        EXPECT_EQ(ending(app.start()), c.ending);
        EXPECT_EQ(script.calls, c.calls);
        EXPECT_EQ(sqlcaToken(app.ca, 0), c.token);
        EXPECT_TRUE(app.environment.connection == nullptr && app.control.started == 0);
        EXPECT_TRUE(vekMemory.live.empty());
    }

    script = {.nodeStatus = 0x0101};
    EXPECT_EQ(app.start(), 0x0101);
    script = {};
    vekMemory = {.failAllocation = 1, .failure = sqlo::kPoolExhausted};
    EXPECT_EQ(ending(app.start()), "0140 -83 SQLCPSTR");
    vekMemory = {.failAllocation = 2, .failure = sqlo::kPoolExhausted};
    EXPECT_EQ(ending(app.start()), "0140 -1219 SQLCPSTR");
    EXPECT_EQ(script.calls, "");
}

TEST_F(Requester, EachEndOfAConnectionRunsAllItsStepsAndOnlyOnce) {
    const struct {
        uint16_t type;
        int32_t codeBefore;
        std::string failing, ending, calls;
    } cases[] = {
        {kTerminate, 0, "", "0100 0 SQL02012", "send receive disconnect free term "},
        {kTerminate, -1224, "", "0140 -1224 ", "free term "},
        {kTerminate, 0, "disconnect", "0140 -1224 SQLCPSTP", "send receive disconnect free term "},
        {kTerminate, 0, "term", "0140 -1224 SQLCPSTP", "send receive disconnect free term "},
        {kTerminate, 0, "free", "0140 -1224 SQLCPSTP", "send receive disconnect free term "},
        {kTerminate, -5, "free", "0140 -5 ", "disconnect free term "},
        {kReset, 0, "", "0000 0 ", "reset free term "},
        {kReset, 0, "reset", "0040 -1224 SQLC_AR0", "reset free term "},
        {kDisconnect, 0, "", "0100 0 ", "abend free term "},
        {kDisconnect, 0, "abend", "0140 -1224 SQLC_AR0", "abend free term "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.calls + c.failing);
        script = {.failures = {{c.failing, 71}}};
        app.connect();
        reply(kSuccess);
        sqljra request = app.request(1, c.type);
        app.ca.sqlcode = c.codeBefore;
        EXPECT_EQ(ending(app.run(request)), c.ending);
        EXPECT_EQ(takeCalls(), c.calls);

        for (uint16_t type : {kRequest, kInterrupt}) {
            EXPECT_EQ(ending(app.run(type)), "0140 -900 SQLC_AR0");
        }
        EXPECT_EQ(ending(app.run(app.request(2, 4))), "0140 -900 SQLC_AR0");
        EXPECT_EQ(ending(app.run(kReset)), "0000 0 ");
        EXPECT_EQ(ending(app.run(kTerminate)), "0100 0 ");
        app.end();
        EXPECT_EQ(takeCalls(), "");
        leftOnPurpose += c.failing == "free";
    }
    EXPECT_EQ(ending(app.run(kRequest)), "0140 -900 SQLC_AR0");
    for (uint16_t type : {0, 6, 7, 8, 10}) EXPECT_EQ(ending(app.run(type)), "0000 0 ");
}

/// Runs an interrupt and returns its status and what its child process sent.
std::string interrupt(Application& app) {
    int ends[2];
    require(pipe(ends) == 0, "pipe");
    script.interruptOutput = ends[1];
    std::string result = std::to_string(app.run(kInterrupt)) + " ";
    close(ends[1]);
    char message[64];
    result += toHex({message, static_cast<size_t>(read(ends[0], message, sizeof message))});
    close(ends[0]);
    return result;
}

TEST_F(Requester, AnInterruptGoesOutFromAChildUnlessSomethingForbidsIt) {
    app.connect();
    ASSERT_TRUE(app.environment.connection != nullptr);
    EXPECT_EQ(interrupt(app), "0 " + toHex(fromHex("000f 'SQLJRA  ' 00 01020304")));
    for (uint16_t state : {1, 2}) {
        app.environment.connection->interruptState = state;
        EXPECT_EQ(interrupt(app), std::to_string(state) + " ");
    }
    script.interruptStatus = 0x0200;
    EXPECT_EQ(interrupt(app), "512 ");
}

TEST_F(Requester, AServerOfAnotherFamilyGetsNeitherInterruptNorTerminate) {
    reply(startupReply(4096, "ROZARA   ").substr(0, 31));
    EXPECT_EQ(app.start(), 0);
    takeCalls();
    EXPECT_EQ(interrupt(app), "0 ");
    EXPECT_EQ(app.run(kTerminate), 0x0100);
    EXPECT_EQ(takeCalls(), "disconnect free term ");
}

TEST_F(Requester, TheTraceShowsEveryRoutineItsStatusAndItsFailures) {
    script.failures["connect"] = 54;
    script.traceEvents = 0x410;
    app.start();
    EXPECT_EQ(script.trace, "[3 [4 #04030405 0140) #04030302 0140] ");

    script = {};
    app.connect();
    script.failures["receive"] = 54;
    script.traceEvents = 0x410;
    app.run(kRequest);
    EXPECT_EQ(script.trace,
              "[3 (9 (17 (24 0000) (24 0000) (24 0000) (12 0000) 0000) "
              "(18 #04031201 0140) 0140) #190303c8 0140] ");
    script.trace.clear();
    script.traceEvents = 0x1;
    app.run(kTerminate);
    EXPECT_TRUE(script.trace.ends_with("(18 0140) 0140) [28 0100] 0140] ")) << script.trace;
}

TEST(ErrorMapping, ResultsBecomeSqlcodesWithTokensThatFitTheirField) {
    const int32_t cases[][3] = {
        {43, 0, 0},      {43, 52, -1403},   {43, 60, -10003}, {43, 72, -1224},
        {43, 85, -1403}, {43, 92, -1046},   {43, 93, -10002}, {43, 97, -1336},
        {43, 98, -1337}, {43, 139, -1245},  {43, 147, -1460}, {43, 500, -902},
        {15, 0, 0},      {15, -10726, -83}, {15, 5, -902},    {7, 0, -902},
    };
    for (auto [component, result, code] : cases) EXPECT_EQ(sqlcpmap(component, result), code);

    sqlca ca = makeSqlca();
    sqlcpsca(ca, "SQLCPMD", -902, {.result = 0x0135});
    EXPECT_EQ(ca.sqlerrml, 3);
    EXPECT_EQ(fieldText(ca.sqlerrmc), "53\xff" + std::string(67, ' '));

    sqlcc_cond cond{};
    memset(cond.tokens, 'x', sizeof cond.tokens);
    sqlcpsca(ca, "SQLCPGD1", -30081, {.cond = &cond});
    EXPECT_EQ(ca.sqlerrml, 70);
    EXPECT_EQ(sqlcaToken(ca, 1), std::string(24, 'x'));
    EXPECT_EQ(fieldText(ca.sqlerrp), "SQLCPGD1");
}

TEST(Library, ExportsOnlyItsEntry) {
    void* library = dlopen(buildPath("lib/libvjra.so").c_str(), RTLD_NOW);
    ASSERT_NE(library, nullptr) << dlerror();
    EXPECT_NE(dlsym(library, "sqlc_ar0"), nullptr);
    EXPECT_EQ(dlsym(library, "_Z8sqlcpmapii"), nullptr);
}

}  // namespace
