// The local CPI-C. Both ends live in one process wherever no call has to wait for the other.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/process.h"
#include "test_network.h"

namespace {

// `rc` starts at -1 so that a CMINIT which never sets it is not taken for a success.
Side initialised(const char* destination = "DBSIDE") {
    Side side;
    CM_INT32 rc = -1;
    CMINIT(&side.id, destination, &rc);
    EXPECT_EQ(rc, CM_OK);
    return side;
}

// CMALLC may leave the request in the send buffer; the flush sends it off, so that accept() in the
// same thread has something to take.
Side allocated(Side side = initialised()) {
    EXPECT_EQ(side.call(CMALLC), CM_OK);
    EXPECT_EQ(side.call(CMFLUS), CM_OK);
    return side;
}

/// "<bytes after any prefix> <data received> <status>", or "rc <code>".
std::string shown(const Side::Received& got, size_t prefix = 2) {
    // The default drops the two length bytes of a record; the rest of a split record or an empty
    // receive needs 0. "first 2 0" is a complete record with no status, 3 marks an incomplete one,
    // and a status of 1 passes the turn.
    if (got.rc != CM_OK) return "rc " + std::to_string(got.rc);
    return got.bytes.substr(prefix) + " " + std::to_string(got.data) + " " +
           std::to_string(got.status);
}

// The order of the members is the order of the calls: the network listens, the caller allocates,
// and the partner accepts.
struct Conversation : testing::Test {
    TestNetwork network;
    Side caller = allocated();
    Side partner = network.accept();
};

TEST_F(Conversation, DeliversRecordsWhateverTheSendsWereAndTheTurnWithTheLast) {
    std::string stream = record("first") + record("second") + record("third");
    // The cuts ignore the records: the first piece ends inside a length prefix, and the second, at
    // byte 10, one letter into "second".
    for (const std::string& piece : {stream.substr(0, 1), stream.substr(1, 9), stream.substr(10)}) {
        ASSERT_EQ(caller.send(piece), CM_OK);
    }
    partner.set(CMSRT, CM_RECEIVE_IMMEDIATE);
    EXPECT_EQ(shown(partner.receive()), "rc 28") << "sends wait in the buffer";

    ASSERT_EQ(caller.call(CMPTR), CM_OK);
    EXPECT_EQ(shown(partner.receive()), "first 2 0");
    // Five bytes are the prefix and "sec". The rest follows without a prefix, hence the 0 in the
    // next call.
    EXPECT_EQ(shown(partner.receive(5)), "sec 3 0");
    EXPECT_EQ(shown(partner.receive(), 0), "ond 2 0");
    EXPECT_EQ(shown(partner.receive()), "third 2 1");

    // Filling the buffer disregards records: the nine bytes are all of the first, 2 + 5, and the
    // prefix of the second.
    caller.set(CMSF, CM_FILL_BUFFER);
    partner.send(stream);
    partner.call(CMPTR);
    EXPECT_EQ(caller.receive(9).bytes, stream.substr(0, 9));
    EXPECT_EQ(shown(caller.receive(), 0), stream.substr(9) + " 1 1");
}

TEST_F(Conversation, RefusesWhatIsOutOfTurnOrNoRecord) {
    // The caller begins with the turn to send, so the partner may not send and the caller has no
    // turn to ask for.
    EXPECT_EQ(partner.send(record("x")), CM_PROGRAM_STATE_CHECK);
    EXPECT_EQ(caller.call(CMRTS), CM_PROGRAM_STATE_CHECK);
    // The length counts its own two bytes, so 1 cannot be valid.
    EXPECT_EQ(caller.send(std::string("\0\1", 2)), CM_PROGRAM_PARAMETER_CHECK);
    EXPECT_EQ(caller.set(CMSSL, 1), CM_PROGRAM_PARAMETER_CHECK);
    // Four bytes are the prefix and "ha"; the turn cannot be passed on in the middle of a record.
    EXPECT_EQ(caller.send(record("half").substr(0, 4)), CM_OK);
    EXPECT_EQ(caller.call(CMPTR), CM_PROGRAM_STATE_CHECK);

    EXPECT_EQ(partner.call(CMDEAL), CM_PROGRAM_STATE_CHECK);
    EXPECT_EQ(caller.call(CMFLUS), CM_DEALLOCATED_ABEND);
    EXPECT_EQ(caller.call(CMFLUS), CM_PROGRAM_PARAMETER_CHECK) << "the conversation is gone";
}

TEST_F(Conversation, ReportsARequestToSendOnceAndThenABareTurn) {
    ASSERT_EQ(partner.call(CMRTS), CM_OK);
    EXPECT_TRUE(caller.partnerWantsToSend());
    // Asking takes the notice away, so a second look finds none.
    EXPECT_FALSE(caller.partnerWantsToSend());
    caller.call(CMPTR);
    EXPECT_EQ(shown(partner.receive(0), 0), " 0 1");
}

TEST_F(Conversation, ASendersErrorsAndEndComeAfterItsData) {
    caller.send(record("whole"));
    // An error between two records arrives as 21, and one that cuts a record short as 23, after
    // the three letters that were sent.
    ASSERT_EQ(caller.sendError(), CM_OK);
    caller.send(record("halved").substr(0, 5));
    ASSERT_EQ(caller.sendError(), CM_OK);
    caller.send(record("last"));
    ASSERT_EQ(caller.call(CMDEAL), CM_OK);
    for (const char* expected : {"whole 2 0", "rc 21", "hal 3 0", "rc 23", "last 2 0", "rc 18"}) {
        EXPECT_EQ(shown(partner.receive()), expected);
    }
}

TEST_F(Conversation, AReceiversErrorStopsAFloodAndTakesTheTurn) {
    // The caller sends until it is stopped and may block on the way, so here the partner needs a
    // process of its own. Its result is 0 only if all three calls succeed.
    Process objector([&] {
        partner.receive(3);
        return partner.sendError() || partner.send(record("why")) || partner.call(CMDEAL);
    });
    CM_INT32 rc = CM_OK;
    while (rc == CM_OK) rc = caller.send(record(std::string(30000, 'x')));
    EXPECT_EQ(rc, CM_PROGRAM_ERROR_PURGING);
    EXPECT_EQ(shown(caller.receive()), "why 2 0");
    EXPECT_EQ(objector.wait(), 0);
    EXPECT_EQ(caller.call(CMDEAL), CM_OK) << "the partner has ended normally";
}

TEST_F(Conversation, ARejectionReachesACallerThatIsStillSending) {
    cpicReject(&partner.id, CM_TPN_NOT_RECOGNIZED);
    // The send still succeeds; the caller learns of the rejection when it receives.
    EXPECT_EQ(caller.send(record("request")), CM_OK);
    EXPECT_EQ(shown(caller.receive()), "rc 9");
}

TEST(Network, APartnerThatDiesIsAResourceFailure) {
    TestNetwork network;
    // The partner exits after one receive without deallocating.
    Process partner([&] { return network.accept().receive().rc; });
    Side caller = allocated();
    caller.send(record("request"));
    EXPECT_EQ(shown(caller.receive()), "rc 26");
}

TEST(Network, SecuritySameNamesTheRealUserAndNoPassword) {
    TestNetwork network;
    Side caller = initialised();
    caller.set(CMSCST, CM_SECURITY_SAME);
    CM_INT32 length = 5;
    CM_INT32 rc = -1;
    // Neither result is checked: what counts is that "other" and "guess" do not reach the partner
    // below.
    CMSCSU(&caller.id, "other", &length, &rc);
    CMSCSP(&caller.id, "guess", &length, &rc);
    allocated(caller);

    Allocation allocation = network.accept().allocation;
    const passwd* user = getpwuid(geteuid());
    EXPECT_STREQ(allocation.userId, user ? user->pw_name : "");
    EXPECT_STREQ(allocation.password, "");
    EXPECT_STREQ(allocation.tpName, "SIDETP");
    EXPECT_STREQ(allocation.modeName, "MODE1");
}

TEST(Network, ListensOnlyUnderAFreeNameInAPrivateDirectory) {
    TestNetwork network;
    auto errorOf = [](const char* name) { return cpicListen(name) < 0 ? errno : 0; };
    EXPECT_EQ(errorOf(TestNetwork::kLu), EADDRINUSE);
    EXPECT_EQ(errorOf("../OUTSIDE"), EINVAL);
    // Closed at once, the listener leaves a name under which nobody answers.
    close(cpicListen("NETA.NOBODY"));
    EXPECT_EQ(initialised("NOBODY").call(CMALLC), CM_ALLOCATE_FAILURE_NO_RETRY);
    EXPECT_EQ(errorOf("NETA.NOBODY"), 0) << "a dead listener's name is free";

    // Once the group may use the directory, both listening and allocating are refused.
    chmod(network.directory.path().c_str(), 0770);
    EXPECT_EQ(errorOf("NETA.OTHER"), EACCES);
    EXPECT_EQ(initialised().call(CMALLC), CM_ALLOCATE_FAILURE_NO_RETRY);

    // A directory name of 120 characters is longer than the address of a Unix-domain socket can
    // hold. The first listener is never closed, so the second attempt finds the name in use.
    std::string deep = network.directory.path(std::string(120, 'd'));
    mkdir(deep.c_str(), 0700);
    ScopedEnv longPath("CPIC_DIR", deep);
    EXPECT_EQ(errorOf(TestNetwork::kLu), 0);
    EXPECT_EQ(errorOf(TestNetwork::kLu), EADDRINUSE);
}

}  // namespace
