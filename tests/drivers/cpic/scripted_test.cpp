// The driver against a scripted CPI-C: which calls it makes, and what it makes of their answers.
#include <gtest/gtest.h>
#include <signal.h>

#include <functional>
#include <sstream>
#include <vector>

#include "connection.h"
#include "cpic_driver/work_blocks.h"
#include "scripted_cpic.h"
#include "support/files.h"
#include "support/hex.h"
#include "support/vek_memory.h"
#include "support/vek_signals.h"
#include "support/vek_trace.h"

namespace {

const std::string kCharacteristics = "SCT:0 SF:1 SPTR:0 SRT:0 SST:0 SSL:0 SDT:0";
const std::string kGlobalNames = "SMN:MODE2 EMN SPLN:NETA.DBSRV EPLN " + kCharacteristics;
const std::string kSideNames = "EMN EPLN " + kCharacteristics;
const std::string kSignOn = " SCST:2 SCSP:sesame SCSU:ann ALLC FLUS";

const Piece kTurn{"", CM_NO_DATA_RECEIVED, CM_SEND_RECEIVED};
const Piece kReply{fromHex("0004 'ok'"), CM_COMPLETE_DATA_RECEIVED, CM_SEND_RECEIVED};

/// The outcome of a failed call, and of a failed check of the driver's own.
std::string failed(int result, int rc, const std::string& call, int category = 8) {
    return std::to_string(result) + " " + std::to_string(category) + "|" + std::to_string(rc) +
           "|*|*|APPC|CPI-C||" + call;
}
std::string refused(int result, const std::string& reason = "*") {
    return std::to_string(result) + " 8|0|*|" + reason + "|APPC|CPI-C||";
}

/// A handle that the driver is bound to, with a fresh script. Each operation gives its outcome.
struct Driver : ConnectData {
    sqlcc_comhandle handle{};
    std::string received;

    Driver() {
        script = {};
        EXPECT_EQ(sqlcccpicinit(nullptr, &handle), 0);
    }
    ~Driver() { EXPECT_EQ(run(handle.ops.terminate), "0"); }

    std::string run(CommOperation operation) {
        sqlcc_cond cond{};
        return outcomeOf(operation(&handle, &cond), cond);
    }

    std::string connect() {
        sqlcc_cond cond{};
        return outcomeOf(handle.ops.connect(&request, &handle, &cond), cond);
    }

    std::string disconnect(char type) {
        handle.disconnectType = sqlcc_disc_type{type};
        return run(handle.ops.disconnect);
    }

    std::string send(const std::string& data = "data", char type = 'y') {
        handle.sendData = data.data();
        handle.sendLength = data.size();
        handle.sendType = sqlcc_send_type{type};
        handle.bytesSent = 99;
        std::string outcome = run(handle.ops.send);
        EXPECT_EQ(handle.bytesSent, outcome == "0" && type == 'y' ? data.size() : 0);
        return outcome;
    }

    std::string receive(size_t room = 10, uint8_t type = 0x8D, bool immediate = false) {
        std::vector<uint8_t> buffer(room, 0x7F);
        uint8_t* address = buffer.data();
        handle.receiveBuffer = &address;
        handle.receiveLength = room;
        handle.receiveType = sqlcc_recv_type{type};
        handle.receiveImmediate = immediate;
        handle.bytesReceived = 1;
        std::string outcome = run(handle.ops.receive);
        received.assign(buffer.begin(), buffer.begin() + handle.bytesReceived);
        return outcome;
    }

    std::string interrupt(CommOperation operation) {
        handle.interruptData = "message";
        handle.interruptLength = 7;
        return run(operation);
    }

    std::string state() {
        sqlcc_cond cond{};
        cstate now{};
        int rc = handle.ops.getState(&handle, &now, &cond);
        return rc != 0 ? outcomeOf(rc, cond) : now == cstate::send ? "send" : "receive";
    }

    int putApplicationId(const char* id) {
        return handle.ops.putApplicationId(&handle, id, nullptr);
    }

    /// Connects, passes the turn if asked to, and forgets those calls.
    void start(bool passTurn = false) {
        EXPECT_EQ(connect(), "0");
        EXPECT_EQ(passTurn ? run(handle.ops.prepareToReceive) : "0", "0");
        script.calls();
    }
};

void onUserSignal(int) {}

/// Each test starts with a fresh script, allocator and signal service, and leaves the user signal
/// as it found it.
class Scripted : public testing::Test {
protected:
    void SetUp() override {
        script = {};
        vekMemory = {};
        resetSignalCalls();
    }

private:
    SavedSignal userSignal_{SIGUSR1};
};
using Entry = Scripted;
using Buffers = Scripted;
using Connect = Scripted;
using Failures = Scripted;
using Send = Scripted;
using Receive = Scripted;
using Interrupt = Scripted;
using Trace = Scripted;

bool userSignalIsBlocked() {
    sigset_t mask;
    sigprocmask(SIG_BLOCK, nullptr, &mask);
    return sigismember(&mask, SIGUSR1);
}

TEST_F(Entry, LeavesSpareSlotsAndAHandlerAloneAndOtherwiseIgnoresTheUserSignal) {
    for (auto before : {SIG_DFL, onUserSignal}) {
        signal(SIGUSR1, before);
        Driver driver;
        EXPECT_EQ(signal(SIGUSR1, SIG_DFL), before == SIG_DFL ? SIG_IGN : before);
        EXPECT_FALSE(userSignalIsBlocked());

        sqlcc_proto_ops& ops = driver.handle.ops;
        driver.run(ops.terminate);
        ops.spare[0] = ops.spare[1] = ops.reset;
        sqlcccpicinit(nullptr, &driver.handle);
        EXPECT_TRUE(ops.spare[0] == ops.reset && ops.spare[1] == ops.reset);
        EXPECT_EQ(driver.run(ops.reset), "0");
        EXPECT_EQ(ops.getApplicationId(&driver.handle, nullptr, nullptr), 57);
    }
}

TEST_F(Entry, StopsAtAFailedAllocationAndTerminateAtAFailedRelease) {
    sqlcc_comhandle handle;
    memset(&handle, 0xEE, sizeof handle);
    signal(SIGUSR1, SIG_DFL);
    vekMemory = {.failAllocation = 3, .failRelease = 2, .failure = sqlo::kSystemFailure};
    EXPECT_EQ(sqlcccpicinit(nullptr, &handle), 81);
    EXPECT_EQ(vekMemory.live.size(), 2u);
    EXPECT_EQ(signal(SIGUSR1, SIG_DFL), SIG_DFL);

    EXPECT_EQ(handle.ops.terminate(&handle, nullptr), 51);
    EXPECT_TRUE(!handle.conversationBlock && handle.sendBlock);
    EXPECT_EQ(handle.ops.terminate(&handle, nullptr), 0);
    EXPECT_EQ(vekMemory.live.size(), 0u);
}

TEST_F(Entry, ReportsAFailedSignalCallAndStillUnblocksTheSignal) {
    for (int nth : {1, 2}) {
        signal(SIGUSR1, onUserSignal);
        failSignalCall(nth, nth == 1 ? sqlo::kNoMemory : sqlo::kSystemFailure);
        sqlcc_comhandle handle{};
        EXPECT_EQ(sqlcccpicinit(nullptr, &handle), nth == 1 ? 60 : 81);
        EXPECT_FALSE(userSignalIsBlocked());
        EXPECT_EQ(handle.ops.terminate(&handle, nullptr), 0);
    }
}

TEST_F(Buffers, AreGrantedAsAskedAndAFailedReleaseIsReported) {
    Driver driver;
    uint8_t* buffer = nullptr;
    driver.handle.newBuffer = &buffer;
    driver.handle.requestedSize = 100;
    ASSERT_EQ(driver.run(driver.handle.ops.getBuffer), "0");
    EXPECT_EQ(driver.handle.grantedSize, 100u);
    EXPECT_EQ(vekMemory.live.at(buffer), 100u);

    driver.handle.bufferToFree = buffer;
    vekMemory.failRelease = 1;
    EXPECT_EQ(driver.run(driver.handle.ops.freeBuffer), "51");
    EXPECT_EQ(driver.run(driver.handle.ops.freeBuffer), "0");
}

TEST_F(Entry, TheApplicationIdGivesLaterConditionsTheirLocation) {
    const struct {
        std::string id;
        int rc;
        std::string location;
    } cases[] = {
        {"NETA.DBSRV.0A1B", 0, "NETA.DBSRV"},
        {"undotted", 94, "NETA.DBSRV"},
        {std::string(32, 'x') + ".beyond", 94, "NETA.DBSRV"},
        {std::string(31, 'n') + ".more", 0, std::string(21, 'n')},
    };
    Driver driver;
    for (const auto& test : cases) {
        EXPECT_EQ(driver.putApplicationId(test.id.c_str()), test.rc) << test.id;
        EXPECT_EQ(driver.disconnect('x'), "56 8|0|*|0x0000006C|APPC|CPI-C|" + test.location + "|");
    }
}

TEST_F(Connect, MakesTheCallsThatTheNodeAndItsSecurityNeed) {
    const struct {
        const char* destination;
        const char* tpName;
        uint16_t security;
        const char* password;
        std::string calls;
    } cases[] = {
        {"*GLBSD**", "NODETP", 2, "sesame", "INIT:*GLBSD** STPN:NODETP " + kGlobalNames + kSignOn},
        {"DBSIDE  ", "NODETP", 1, "",
         "INIT:DBSIDE STPN:NODETP " + kSideNames + " SCST:1 ALLC FLUS"},
        {"        ", "", 0, "unchecked and longer than its field",
         "INIT " + kSideNames + " SCST:0 ALLC FLUS"},
        {"UNENDING9", "", 2, "sesame", "INIT:UNENDING " + kSideNames + kSignOn},
    };
    for (const auto& test : cases) {
        Driver driver;
        driver.setDestination(test.destination);
        copyText(driver.node.tpName, test.tpName);
        driver.setCredentials(test.security, "ann", test.password);
        EXPECT_EQ(driver.connect(), "0");
        EXPECT_EQ(script.calls(), test.calls);
    }

    Driver driver;
    padText(driver.node.networkId, "", 'N');
    padText(driver.node.partnerLu, "", 'L');
    padText(driver.node.modeName, "", 'M');
    padText(driver.node.tpName, "", 'T');
    driver.connect();
    EXPECT_PRED2(contains, script.calls(),
                 "STPN:" + std::string(64, 'T') + " SMN:MMMMMMMM EMN SPLN:NNNNNNNN.LLLLLLLL EPLN");
}

TEST_F(Connect, RefusesBadNodesAndCredentials) {
    const struct {
        const char* destination;
        uint16_t security;
        const char* user;
        const char* password;
        std::string outcome;
    } cases[] = {
        {"", 2, "", "", refused(53, "0x00000067")},
        {"DBSIDE", 1, "", "", refused(52, "0x00000065")},
        {"DBSIDE", 2, "ninechars", "", refused(92)},
        {"DBSIDE", 2, "eight888", "", refused(52, "0x00000066")},
        {"DBSIDE", 2, "ann", "ninechars", refused(93)},
        {"DBSIDE", 3, "ann", "", refused(52, "0x0000006A")},
    };
    for (const auto& test : cases) {
        Driver driver;
        driver.setDestination(test.destination);
        driver.setCredentials(test.security, test.user, test.password);
        EXPECT_EQ(driver.connect(), test.outcome);
        EXPECT_EQ(script.calls().empty(), test.security != 3);
    }
    Driver driver;
    script.partnerLu = "";
    EXPECT_EQ(driver.connect(), refused(53, "0x00000069"));
}

TEST_F(Connect, RetriesAnAllocationFourTimesAndKeepsTheOldConversationMeanwhile) {
    Driver driver;
    const std::string attempt =
        "INIT:*GLBSD** STPN:NODETP " + kGlobalNames + " SCST:2 SCSP:sesame SCSU:ann ALLC";
    const std::string paused = attempt + " rest:2000 ";
    script.codes["ALLC"] = {2, 2, 2};
    EXPECT_EQ(driver.connect(), "0");
    EXPECT_EQ(script.calls(), paused + paused + paused + attempt + " FLUS");

    script.codes["ALLC"] = {2, 2, 2, 2};
    EXPECT_EQ(driver.connect(), failed(54, 2, "cmallc"));
    EXPECT_EQ(script.calls() + " ", paused + paused + paused + paused);

    EXPECT_EQ(driver.disconnect('e'), "0");
    EXPECT_EQ(driver.disconnect('f'), "0");
    EXPECT_EQ(script.calls(), "DEAL SDT:3 DEAL");
    EXPECT_EQ(script.lastUsed, 4);
}

/// An operation, and each call that it makes with the name that the condition record gives it.
struct Road {
    bool connected;
    bool receiving;
    std::function<std::string(Driver&)> operation;
    std::vector<std::pair<std::string, std::string>> calls;
};

TEST_F(Failures, EveryCallEndsItsOperationAndIsNamed) {
    const Road roads[] = {
        {false,
         false,
         &Driver::connect,
         {{"INIT", "cminit"},
          {"STPN", "cmstpn"},
          {"SMN", "cmsmn"},
          {"EMN", "cmemn"},
          {"SPLN", "cmspln"},
          {"EPLN", "cmepln"},
          {"SCT", "cmsct"},
          {"SF", "cmsf"},
          {"SPTR", "cmsptr"},
          {"SRT", "cmsrt"},
          {"SST", "cmsst"},
          {"SSL", "cmssl"},
          {"SDT", "cmsdt"},
          {"SCST", "xcscst"},
          {"SCSP", "xcscsp"},
          {"SCSU", "xcscsu"},
          {"ALLC", "cmallc"},
          {"FLUS", "cmflus"}}},
        {true,
         false,
         [](Driver& d) { return d.disconnect('f'); },
         {{"SDT", "cmsdt"}, {"DEAL", "cmdeal"}}},
        {true, false, [](Driver& d) { return d.send("", 'z'); }, {{"SERR", "cmserr"}}},
        {true,
         true,
         [](Driver& d) { return d.send(); },
         {{"TRTS", "cmtrts"}, {"RTS", "cmrts"}, {"RCV", "cmrcv"}, {"SEND", "cmsend"}}},
        {true,
         false,
         [](Driver& d) { return d.run(d.handle.ops.prepareToReceive); },
         {{"SPTR", "cmsptr"}, {"PTR", "cmptr"}}},
        {true,
         false,
         [](Driver& d) { return d.receive(10, 0x8D, true); },
         {{"PTR", "cmptr"}, {"SF", "cmsf"}, {"SRT", "cmsrt"}, {"RCV", "cmrcv"}}},
    };
    for (const Road& road : roads) {
        for (const auto& [call, name] : road.calls) {
            for (int rc : {26, 6}) {
                Driver driver;
                if (road.connected) driver.start(road.receiving);
                script.codes[call] = {rc};
                script.pieces = {kTurn};
                EXPECT_EQ(road.operation(driver),
                          rc == 6 ? "146 8|0|NOT SPECIFIED" : failed(54, rc, name));
                std::string calls = script.calls();
                std::string last = calls.substr(calls.rfind(' ') + 1);
                EXPECT_EQ(last.substr(0, last.find(':')), call);
            }
        }
    }
    Driver driver;
    script.codes["INIT"] = {24};
    EXPECT_EQ(driver.connect(), "99 8|*GLBSD**");
}

TEST_F(Send, TurnsTheConversationAroundWhenItMust) {
    const std::string turning = "TRTS RTS RCV:0";
    const struct {
        bool receiving;
        Piece answer;
        int sendRc;
        std::string outcome;
        std::string calls;
        const char* state;
    } cases[] = {
        {false, {}, 0, "0", "SEND:4", "send"},
        {false, {}, 22, failed(59, 22, "cmsend", 4), "SEND:4", "send"},
        {false, {}, 21, failed(54, 21, "cmsend"), "SEND:4", "send"},
        {true, kTurn, 0, "0", turning + " SEND:4", "send"},
        {true, kTurn, 22, failed(54, 22, "cmsend"), turning + " SEND:4", "send"},
        {true, {.rc = 21}, 0, failed(59, 21, "cmrcv", 4), turning, "receive"},
        {true, {.rc = 22}, 0, failed(54, 22, "cmrcv"), turning, "receive"},
        {true, {.rc = 23}, 0, failed(59, 23, "cmrcv", 4), turning, "receive"},
        {true, {"", 3, 1}, 0, failed(57, 0, "cmrcv"), turning, "receive"},
        {true, {"", 0, 2}, 0, failed(57, 0, "cmrcv"), turning, "receive"},
    };
    for (const auto& test : cases) {
        Driver driver;
        driver.start(test.receiving);
        script.pieces = {test.answer};
        script.codes["SEND"] = {test.sendRc};
        EXPECT_EQ(driver.send(), test.outcome);
        EXPECT_EQ(script.calls(), test.calls);
        EXPECT_EQ(driver.state(), test.state) << test.outcome;
    }
}

TEST_F(Send, WaitsForTheTurnAfterAReceiveImmediateAndPutsItsTypeBack) {
    Driver driver;
    driver.start();
    script.pieces = {{fromHex("0004 'ok'")}, kTurn};
    EXPECT_EQ(driver.receive(10, 0x8D, true), "0");
    EXPECT_EQ(driver.send(), "0");
    script.pieces = {{.rc = 28}};
    EXPECT_EQ(driver.receive(10, 0x8D, true), "16");
    EXPECT_EQ(script.calls(),
              "PTR SF:0 SRT:1 RCV:10 TRTS RTS SRT:0 RCV:0 SRT:1 SEND:4 PTR SF:0 RCV:10");
}

TEST_F(Send, RefusesWhatItCannotDo) {
    Driver driver;
    driver.start();
    EXPECT_EQ(driver.send(std::string(32767, 'x')), "0");
    EXPECT_EQ(driver.send(std::string(32768, 'x')), refused(68));
    EXPECT_EQ(driver.send("data", 'x'), refused(58, "0x00000072"));
    EXPECT_EQ(driver.receive(10, 0x8F), refused(73, "0x00000073"));
    EXPECT_EQ(script.calls(), "SEND:32767");

    driver.start(true);
    script.requestToSend = 1;
    script.codes["TRTS"] = {26};
    EXPECT_EQ(driver.send(), refused(57, "0x00000076"));
    EXPECT_EQ(script.calls(), "TRTS");

    for (int status : {2, 3, 4}) {
        driver.start();
        script.pieces = {{"", 0, status}};
        EXPECT_EQ(driver.receive(), "0");
        script.calls();
        for (const std::string& outcome : {driver.state(), driver.send(), driver.receive()}) {
            EXPECT_EQ(outcome, refused(57, "0x00000070"));
        }
        EXPECT_EQ(driver.send("", 'z'), "0");
        EXPECT_EQ(script.calls(), "SERR");
    }
}

Piece part(const char* hex, int data, int status = 0) { return {fromHex(hex), data, status}; }

/// One receive into ten bytes, on a fresh conversation.
struct ReceiveCase {
    const char* what;
    std::deque<Piece> pieces;
    struct {
        std::string outcome;
        const char* calls;
        const char* state;
        const char* received = "";
    } expected;
};

void check(uint8_t type, bool immediate, const std::vector<ReceiveCase>& cases) {
    for (const auto& [what, pieces, expected] : cases) {
        SCOPED_TRACE(what);
        Driver driver;
        driver.start();
        script.pieces = pieces;
        EXPECT_EQ(driver.receive(10, type, immediate), expected.outcome);
        EXPECT_EQ(script.calls(), expected.calls);
        EXPECT_EQ(driver.state(), expected.state);
        EXPECT_EQ(driver.received, fromHex(expected.received));
    }
}

TEST_F(Receive, GathersARecordFromItsPieces) {
    const std::vector<ReceiveCase> waiting = {
        {"a whole record", {kReply}, {"0", "SF:0 RCV:10", "send", "0004 'ok'"}},
        {"only the turn", {kTurn}, {"0", "SF:0 RCV:10", "send"}},
        {"half a length",
         {part("00", 3), part("03 'a'", 2, 1)},
         {"0", "SF:0 RCV:10 RCV:9", "send", "0003 'a'"}},
        {"announced too long", {part("000b 'a'", 3)}, {refused(74), "SF:0 RCV:10", "receive"}},
        {"too long, seen late",
         {part("00", 3), part("0b", 3)},
         {refused(74), "SF:0 RCV:10 RCV:9", "receive"}},
        {"top bit of the length", {part("8004 'a'", 3)}, {refused(74), "SF:0 RCV:10", "receive"}},
        {"longer than announced",
         {part("0005 'a'", 3), part("'bcdefgh'", 3)},
         {refused(74), "SF:0 RCV:10 RCV:7", "receive"}},
        {"no rest",
         {part("0005 'a'", 3), {.rc = 28}},
         {failed(54, 28, "cmrcv"), "SF:0 RCV:10 RCV:7", "receive"}},
        {"truncated",
         {part("0005 'a'", 3), {.rc = 23}},
         {failed(59, 23, "cmrcv", 4), "SF:0 RCV:10 RCV:7", "receive"}},
    };
    const std::vector<ReceiveCase> immediate = {
        {"nothing yet", {{.rc = 28}}, {"16", "PTR SF:0 SRT:1 RCV:10", "receive"}},
        {"the rest is waited for",
         {part("000a 'a'", 3), part("'bcd'", 3), part("'efgh'", 2)},
         {"0", "PTR SF:0 SRT:1 RCV:10 SRT:0 RCV:7 RCV:4", "receive", "000a 'abcdefgh'"}},
    };
    check(0x8D, false, waiting);
    check(0x8D, true, immediate);
}

TEST_F(Receive, FillsABufferUntilAStatusComes) {
    const std::vector<ReceiveCase> waiting = {
        {"partner's error", {{.rc = 21}}, {failed(59, 21, "cmrcv", 4), "RCV:10", "send"}},
        {"unknown status", {part("'a'", 1, 5)}, {failed(57, 0, "cmrcv"), "RCV:10", "send"}},
        {"until the turn",
         {part("'ab'", 1), part("'c'", 1), kTurn},
         {"0", "RCV:10 RCV:8 RCV:7", "send", "'abc'"}},
    };
    const std::vector<ReceiveCase> immediate = {
        {"until full",
         {part("'abcd'", 1), part("'efghij'", 1)},
         {"0", "PTR SRT:1 RCV:10 SRT:0 RCV:6", "receive", "'abcdefghij'"}},
        {"status with the data", {part("'ab'", 1, 1)}, {"0", "PTR SRT:1 RCV:10", "send", "'ab'"}},
    };
    check(0x8E, false, waiting);
    check(0x8E, true, immediate);
}

TEST_F(Receive, TakesAReceiveTypeOutOfRangeForAndWaitAndTracesIt) {
    TempDir directory;
    ScopedTrace tracing(directory.path("trace"));
    for (bool immediate : {false, true}) {
        Driver driver;
        driver.start();
        CM_INT32& type = conversationBlock(&driver.handle).main.RECEIVE_TYPE;
        type = 7;
        script.pieces = {kReply};
        EXPECT_EQ(driver.receive(10, 0x8D, immediate), "0");
        EXPECT_EQ(script.calls(), immediate ? "PTR SF:0 SRT:1 RCV:10" : "SF:0 RCV:10");
        EXPECT_EQ(type, immediate ? CM_RECEIVE_IMMEDIATE : CM_RECEIVE_AND_WAIT);
    }
    EXPECT_PRED2(contains, readFile(directory.path("trace")),
                 "error cpic function 53 probe 4 x'00000007'");
}

TEST_F(Interrupt, ReachesTheProgramOfEachKindOfServerAndLeavesTheMainConversationAlone) {
    const std::string exchange = kSignOn + " SEND:7 SF:0 RCV:50 DEAL";
    const struct {
        const char* destination;
        CommOperation sqlcc_proto_ops::*slot;
        std::string calls;
    } cases[] = {
        {"*GLBSD**", &sqlcc_proto_ops::interruptMiraVersion1, ""},
        {"DBSIDE", &sqlcc_proto_ops::interruptPineVersion1,
         "INIT:DBSIDE STPN:VEKINTERRUPT " + kSideNames + exchange},
        {"DBSIDE", &sqlcc_proto_ops::interruptVersion2, "INIT:DBSIDE " + kSideNames + exchange},
        {"*GLBSD**", &sqlcc_proto_ops::interruptVersion2,
         "INIT:*GLBSD** STPN:NODETP " + kGlobalNames + exchange},
    };
    for (const auto& test : cases) {
        Driver driver;
        driver.setDestination(test.destination);
        driver.start();
        script.pieces = {{.rc = 28}, kReply, {.rc = 28}};
        driver.receive(10, 0x8E, true);
        script.calls();
        wipe(driver.node);
        wipe(driver.security);

        alignas(void*) sqlcc_proto_ops ops = driver.handle.ops;
        EXPECT_EQ(driver.interrupt(ops.*test.slot), "0");
        EXPECT_EQ(script.calls(), test.calls);
        EXPECT_EQ(driver.handle.interruptBytesSent, test.calls.empty() ? 0u : 7u);
        EXPECT_EQ(script.lastUsed, test.calls.empty() ? 1 : 2);

        driver.receive(10, 0x8E, true);
        EXPECT_EQ(script.calls(), "RCV:10");
        EXPECT_EQ(script.lastUsed, 1);
    }
}

TEST_F(Interrupt, AFailureEndsItsConversationAndIsTheOneReported) {
    const struct {
        std::map<std::string, std::deque<CM_INT32>> codes;
        Piece reply;
        std::string outcome;
        std::string lastCalls;
    } cases[] = {
        {{{"ALLC", {2, 2, 2, 2}}}, kReply, failed(124, 2, "cmallc"), "ALLC rest:2000"},
        {{{"SEND", {17}}, {"DEAL", {24}}}, kReply, failed(54, 17, "cmsend"), "SEND:7 SDT:3 DEAL"},
        {{{"DEAL", {24}}}, kTurn, "0", "RCV:50 SDT:3 DEAL"},
        {{}, {fromHex("0033 'long'"), 3}, refused(74), "RCV:50 SDT:3 DEAL"},
        {{{"DEAL", {25}}}, kReply, failed(54, 25, "cmdeal"), "RCV:50 DEAL"},
    };
    for (const auto& test : cases) {
        Driver driver;
        driver.start();
        script.codes = test.codes;
        script.pieces = {test.reply};
        EXPECT_EQ(driver.interrupt(driver.handle.ops.interruptVersion2), test.outcome);
        EXPECT_TRUE(script.log.ends_with(test.lastCalls)) << script.log;
    }
}

TEST_F(Interrupt, TriesToAllocateFourTimesAndPausesAfterEachRetryCode) {
    const struct {
        std::deque<CM_INT32> codes;
        std::string outcome, attempts;
    } cases[] = {
        {{2, 2, 2, 2},
         failed(124, 2, "cmallc"),
         "ALLC rest:2000 ALLC rest:2000 ALLC rest:2000 ALLC rest:2000"},
        {{2, 2, 2}, "0", "ALLC rest:2000 ALLC rest:2000 ALLC rest:2000 ALLC SEND:7"},
        {{2}, "0", "ALLC rest:2000 ALLC SEND:7"},
        {{1}, failed(54, 1, "cmallc"), "ALLC"},
        {{2, 1}, failed(54, 1, "cmallc"), "ALLC rest:2000 ALLC"},
    };
    for (const auto& test : cases) {
        Driver driver;
        driver.start();
        script.codes["ALLC"] = test.codes;
        script.pieces = {kReply};
        // A success leaves the condition record as it was, whatever the attempts before it wrote.
        EXPECT_EQ(driver.interrupt(driver.handle.ops.interruptVersion2), test.outcome);
        std::istringstream calls(script.calls());
        std::string attempts;
        for (std::string call; calls >> call;) {
            if (call == "ALLC" || call.starts_with("rest:") || call.starts_with("SEND")) {
                attempts += (attempts.empty() ? "" : " ") + call;
            }
        }
        EXPECT_EQ(attempts, test.attempts);
        script.pieces.clear();
    }
}

TEST_F(Trace, ShowsNamesDataAndFailuresButNoSecrets) {
    TempDir directory;
    ScopedTrace tracing(directory.path("trace"));
    {
        Driver driver;
        driver.start();
        driver.handle.sendShortTrace = 1;
        driver.send(std::string(272, 's') + "hidden");
        script.pieces = {{std::string(200, 'r'), 1}, {std::string(72, 'r') + "hidden", 1, 1}};
        driver.handle.receiveShortTrace = 1;
        driver.receive(300, 0x8E);
        script.codes["PTR"] = {26};
        driver.run(driver.handle.ops.prepareToReceive);
    }
    std::string trace = readFile(directory.path("trace"));
    for (const std::string& shown : std::vector<std::string>{
             "entry cpic function 44", "\"FULLMODE\"", "\"ann\"", '"' + std::string(272, 's') + '"',
             '"' + std::string(272, 'r') + '"', "error cpic function 95 probe 3 \"cmptr\"",
             "exit cpic function 95 result 54", "exit cpic function 96 result 54"}) {
        EXPECT_TRUE(contains(trace, shown)) << shown;
    }
    for (const char* absent : {"sesame", "736573616D65", "hidden", "entry cpic function 95"}) {
        EXPECT_FALSE(contains(trace, absent)) << absent;
    }
    EXPECT_FALSE(contains(vekMemory.released, "sesame"));
}

}  // namespace
