// The library's side of the agent session. The agent's process only sleeps; a thread of the test
// plays its part in the segment, by offset.
#include <gtest/gtest.h>
#include <sys/sem.h>
#include <sys/shm.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <thread>

#include "common/scope_guard.h"
#include "common/text.h"
#include "services/message_output.h"
#include "services/trace_settings.h"
#include "session/session.h"
#include "support/fresh_services.h"
#include "support/hex.h"
#include "support/process.h"
#include "support/trusted_agent.h"

// The linker sends these calls here, so that a test can make one fail.
static std::string failingCall;
// The id of the set that the wrapper below made last, so that a test can ask the system whether
// that set still exists.
static int lastSemaphores = -1;

// NOLINTBEGIN(bugprone-reserved-identifier): the linker dictates these names.
extern "C" {
// With the linker's wrap option these names reach the C library's own functions. Taking the type
// with decltype keeps each declaration equal to that of the system header.
decltype(shmget) __real_shmget;
decltype(shmat) __real_shmat;
decltype(semget) __real_semget;
decltype(fork) __real_fork;

int __wrap_shmget(key_t key, size_t size, int flags) {
    return failingCall == "shmget" ? -1 : __real_shmget(key, size, flags);
}
void* __wrap_shmat(int id, const void* address, int flags) {
    // An invalid id makes the real call fail, so the result and errno are those of a genuine
    // failure.
    return __real_shmat(failingCall == "shmat" ? -1 : id, address, flags);
}
int __wrap_semget(key_t key, int count, int flags) {
    if (failingCall == "semget") return -1;
    // To make semctl fail, the set is created with a single semaphore. A later semctl that
    // addresses one beyond the first then fails by itself, while the set exists and has to be
    // removed.
    return lastSemaphores = __real_semget(key, failingCall == "semctl" ? 1 : count, flags);
}
pid_t __wrap_fork() { return failingCall == "fork" ? -1 : __real_fork(); }
}
// NOLINTEND(bugprone-reserved-identifier)

namespace {

// Byte positions in the shared segment. Fields of the session are counted from kSession, so kState
// is 148 + 132 = 280.
enum Offset {
    kSelfAddress = 32,
    kRequest = 36,
    kResult = 40,
    kSmallBuffer = 72,
    kAttachedAnywhere = 76,
    kPassword = 80,
    kSession = 148,
    kState = kSession + 132,
    kSmallVerb = 16000,
    kLargeVerb = 16264,
};

/// The agent's view of one turn. Request 0 is the turn in which it starts.
struct Turn {
    // Points into the segment as play() attached it, so a Turn is valid until play() detaches.
    // Copies of a Turn view the same memory.
    char* bytes;
    AgentTraces traces;

    // Returns a reference into the live segment, converted from big-endian on reading and to it on
    // writing. An assignment is therefore visible to the library at once.
    be32& word(size_t offset) const { return *reinterpret_cast<be32*>(bytes + offset); }
    std::string text(size_t offset) const { return bytes + offset; }
    // Copies zero bytes within the content as well, but adds no terminator. A text put here ends
    // where the segment already holds a zero.
    void put(size_t offset, const std::string& content) const {
        content.copy(bytes + offset, content.size());
    }
    uint32_t request() const { return word(kRequest); }
};

/// A script's result that ends the agent without an answer.
constexpr int kDie = INT32_MIN;

// The script for tests that need no special answer: it reports success for whatever request comes.
int agree(const Turn&) { return 0; }

class AgentSession : public testing::Test {
protected:
    void SetUp() override {
        // Skipping ends SetUp, but TearDown still runs. finish() therefore has to cope with a
        // player that was never started.
        if (!root_) GTEST_SKIP() << kNeedsRoot;
        copyText(options.repositoryPath, buildPath("share/varn/vrcameng.txt"));
        copyText(options.errorLogPath, home.path("log"));
        ASSERT_EQ(nlinit(options.repositoryPath, 10, options.errorLogPath), 0);
        poSetDefaults();
    }
    void TearDown() override {
        script_ = agree;  // what the test's own script refers to is gone
        finish();
    }

    /// Starts a session whose agent answers each turn with the script's result.
    int init(const std::function<int(const Turn&)>& script) {
        // exec keeps the process id that the library forked, so killing that id ends the sleep
        // too. The arguments file is written before, and its final newline tells the player that
        // the program is running.
        installAgent(home, "#!/bin/sh\necho \"$@\" >\"$0.arguments\"\nexec sleep 100\n");
        // A test may call init() several times. The file of an earlier start would make the player
        // look for the agent before the new one exists.
        unlink(home.path("zaduzerav.arguments").c_str());
        script_ = script;
        // The player must run before sessInit is called, because sessInit waits for the answer to
        // the starting turn.
        player_ = std::thread([this] { play(); });
        return sessInit(session);
    }

    int finish() {
        // Ending the session comes first, as its final request is what lets the player leave its
        // loop. Joining before that would wait for a turn that never comes.
        int result = sessTerminate(session);
        // A test may call finish() itself and TearDown calls it again. The second time there is no
        // thread left to join.
        if (player_.joinable()) player_.join();
        EXPECT_TRUE(nothingLeft(traces));
        return result;
    }

    std::string arguments() const { return readFile(home.path("zaduzerav.arguments")); }
    bool logged(std::string_view text) const { return contains(readFile(home.path("log")), text); }

    // The result 7 is a mark: the password test expects to find it in the segment's result word
    // together with the password.
    static int supplyPassword(char* password) {
        copyText({password, 65}, "secret");
        return 7;
    }

private:
    void play() {
        // Polls until the program has written its whole argument line. An assertion that fails
        // here leaves this thread's function, not the test.
        ASSERT_TRUE(eventually([&] { return arguments().ends_with('\n'); }));
        traces = findAgent(getpid());
        ASSERT_TRUE(traces);
        Turn turn{static_cast<char*>(shmat(traces->segmentId, nullptr, 0)), *traces};
        // The two operations of `take` happen as one: wait until semaphore 1 is zero, then raise
        // it to 1 again. A turn is thus taken once. The answer lowers semaphore 0, which signals
        // the library that the turn is over.
        sembuf take[] = {{1, 0, 0}, {1, 1, 0}}, answer = {0, -1, 0};
        for (bool last = false; !last;) {
            if (semop(traces->semaphoreId, take, 2) != 0) {
                // An interrupted wait is repeated. Another error, such as a set that was removed,
                // ends the player, which would otherwise loop or leave the join hanging.
                last = errno != EINTR;
                continue;
            }
            // The script runs before its result is stored, because it may still want to read what
            // the library left in the result word.
            int result = script_(turn);
            // Request 4 is the last one of an agent's life. kDie ends the loop at whatever request
            // the script chose.
            last = result == kDie || turn.request() == 4;
            if (result != kDie) turn.word(kResult) = result;
            bool answered = result != kDie && semop(traces->semaphoreId, &answer, 1) == 0;
            // With kDie the process is killed while the library still waits. After request 4 it is
            // killed once the answer is out, as an agent that ends in the regular way.
            if (result == kDie || (last && answered)) kill(traces->agentPid, SIGKILL);
        }
        shmdt(turn.bytes);
    }

    FreshServices fresh_;
    // Initialised before `home`, since members are built in their order of declaration. The
    // private directory is thus made after the change of user.
    bool root_ = becomeRoot();
    std::function<int(const Turn&)> script_;
    std::thread player_;

protected:
    TempDir home;
    // Needs `home` to be declared first, because it points VRNI_DIR at that directory for as long
    // as the fixture lives.
    ScopedEnv installDir{"VRNI_DIR", home.path()};
    std::optional<AgentTraces> traces;
    // The platform has exactly 16 characters, the longest accepted. Another test shows that 17 are
    // refused with 109.
    Session session = {.serverAddress = "host",
                       .serverPort = 1500,
                       .sessionType = SessionType::node,
                       .nodeName = "NODE",
                       .owner = "",
                       .platform = "sixteen-letters!",
                       .signOnKind = SignOnKind::backupClient,
                       .commMethod = CommMethod::tcpIp,
                       .signOnText = "text",
                       .verifierCallback = supplyPassword,
                       .useAgent = true};
};

TEST_F(AgentSession, OnlyAProperAgentIsStarted) {
    EXPECT_EQ(sessInit(session), 160);
    EXPECT_TRUE(logged("Unable to locate valid trusted communication agent."));
    std::string program = installAgent(home, "no program");
    // 0755 lacks the set-user-id bit and gives 138. 04644 has it but cannot be executed and gives
    // 161. 04755 passes both checks, so the file is started, fails as a program and gives 294.
    for (auto [mode, code] : {std::pair{0755, 138}, {04644, 161}, {04755, 294}}) {
        chmod(program.c_str(), mode);
        EXPECT_EQ(sessInit(session), code);
    }
    EXPECT_TRUE(logged("TCA exit return code = 115"));

    // A program whose attributes cannot be read for lack of access cannot be used either: its
    // path leads through a file, or through a directory that this process, as another user, may
    // not search (where it can become one). That user's error log falls back to the working
    // directory, which is made the private one for the while.
    {
        ScopedEnv throughFile("VRNI_DIR", program);
        EXPECT_EQ(sessInit(session), 161);
    }
    require(chdir(home.path().c_str()) == 0, "chdir");
    if (seteuid(65534) == 0) {
        ScopeGuard becomeRootAgain([] { require(seteuid(0) == 0, "seteuid"); });
        EXPECT_EQ(sessInit(session), 161);
    }
    // The set-user-id bit does not suffice if the owner is not root. chmod comes after chown,
    // because a change of owner may clear that bit.
    if (chown(program.c_str(), 1, 1) == 0 && chmod(program.c_str(), 04755) == 0) {
        EXPECT_EQ(sessInit(session), 138);
    }

    unlink(program.c_str());
    // Each exit code of the agent selects a log line of its own, while the caller sees 294
    // throughout. In the last row the file exists but its interpreter does not, so the exec fails
    // in the child.
    const std::pair<std::string, const char*> ends[] = {
        {"#!/bin/sh\nexit 200", "QMT4512"},
        {"#!/bin/sh\nexit 201", "QMT4513"},
        {"#!/bin/sh\nexit 202", "QMT4514"},
        {"#!/no/such/interpreter", "not found by execl()"},
    };
    for (const auto& [script, line] : ends) {
        installAgent(home, script);
        EXPECT_EQ(sessInit(session), 294);
        EXPECT_TRUE(logged(line)) << line;
        EXPECT_TRUE(nothingLeft());
    }

    session.platform = "seventeen-letters";
    EXPECT_EQ(sessInit(session), 109);
    // A session that is already initialised is refused before an agent is sought.
    session.state = SessionState::sInit;
    EXPECT_EQ(sessInit(session), 136);
}

TEST_F(AgentSession, AFailedStartLeavesNothing) {
    installAgent(home, "#!/bin/sh\n");
    const std::pair<const char*, int> cases[] = {
        {"shmget", 291}, {"shmat", 291}, {"semget", 297}, {"semctl", 298}, {"fork", 292}};
    for (auto [call, code] : cases) {
        failingCall = call;
        EXPECT_EQ(sessInit(session), code) << call;
        // Cleared before the checks, so that these and the next row run with working system calls.
        failingCall.clear();
        EXPECT_TRUE(nothingLeft()) << call;
        // Reading a semaphore must fail because the set is gone. In rows that create no set, the
        // id is still the earlier value, which names no existing set either.
        EXPECT_LT(semctl(lastSemaphores, 0, GETVAL, nullptr), 0) << call;
    }
}

TEST_F(AgentSession, TheSegmentDescribesSessionOptionsAndTrace) {
    copyText(options.serverName, "STANZA");
    copyText(options.mailProg, "/mail");
    options.passwordAccess = PasswordAccess::generate;
    options.traceMax = 10240;
    ASSERT_EQ(trBegin(home.path("trace").c_str()), 0);  // the agent writes the same ring
    options.traceMax = 0;  // as a later TRACEMAX 0 leaves it, which the open ring outlasts
    ScopeGuard endTrace([] { trReset(); });
    trProcTestFlags("vrtastop");

    std::vector<Image> seen;
    ASSERT_EQ(init([&](const Turn& turn) {
                  // Copies the segment at each turn: seen[0] is the starting turn and seen[1]
                  // request 1, which carries the session.
                  seen.emplace_back(std::string_view(turn.bytes, 49040));
                  turn.put(14779, "ann");
                  return 0;
              }),
              0);
    EXPECT_EQ(arguments(), std::to_string(traces->segmentId) + " " + VARN_AGENT_ID + "\n");
    ASSERT_EQ(seen.size(), 2u);
    // A copy and not a reference, since later turns append to `seen` and may move its elements.
    const Image first = seen[1];
    const std::pair<size_t, std::string> texts[] = {{0, "VARN TCA Shared Memory Block"},
                                                    {332 + 4732, "STANZA"},
                                                    {12196, options.repositoryPath},
                                                    {13220, home.path("log")},
                                                    {14512, "STANZA"},
                                                    {14521, "/mail"},
                                                    {14649, "host"},
                                                    {14714, "NODE"},
                                                    {14844, "sixteen-letters!"},
                                                    {14861, "text"}};
    for (const auto& [offset, text] : texts) EXPECT_EQ(first.text(offset), text);

    // The session's texts are stored as addresses, formed from the segment's own address plus an
    // offset. The texts lie in fields of fixed size: 14649 + 65 = 14714, + 65 = 14779, + 65 =
    // 14844, + 17 = 14861.
    uint32_t base = first.get32(kSelfAddress);
    // A kind that takes one byte appears at the front of its word, so the value 2 reads as
    // 0x02000000.
    const std::pair<size_t, uint32_t> words[] = {{kRequest, 1},
                                                 {44, getpid()},
                                                 {60, 0},
                                                 {68, 1},
                                                 {12136, 10240},
                                                 {14500, 2},
                                                 {14508, 1},
                                                 {kSession, base + 14649},
                                                 {kSession + 4, 1500},
                                                 {kSession + 8, 0x02000000},
                                                 {kSession + 12, base + 14714},
                                                 {kSession + 16, base + 14779},
                                                 {kSession + 20, base + 14844},
                                                 {kSession + 24, 0x04000000},
                                                 {kSession + 28, 1},
                                                 {kSession + 36, base + 14861},
                                                 {kSession + 48, 0x01010000},
                                                 {kSession + 60, base + 15885},
                                                 {kSession + 64, base + 15950},
                                                 {kSession + 92, base + 15983},
                                                 {kSession + 116, base + kLargeVerb}};
    for (auto [offset, word] : words) EXPECT_EQ(first.get32(offset), word) << offset;
    // The owner was empty at first. The script wrote it at 14779 and the library copied it back.
    EXPECT_STREQ(session.owner, "ann");

    // A second session takes the running agent with one request, and changed classes go along.
    trEnable("comm");
    EXPECT_EQ(sessInit(session), 0);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(findAgent(getpid())->agentPid, traces->agentPid);
    trEnable("txn");
    EXPECT_EQ(sessClose(session), 0);
    EXPECT_EQ(seen.back().get8(12140 + 12), 1);
    EXPECT_EQ(seen.back().get32(12192), 1u);

    EXPECT_EQ(finish(), 0);
    // The verb buffer lay in the segment and must not be used after the detach. The owner was
    // copied into the session and stays readable.
    EXPECT_EQ(session.verbBuffer, nullptr);
    EXPECT_STREQ(session.owner, "ann");
}

TEST_F(AgentSession, TheAddressIsNegotiated) {
    // An address of 1 cannot be attached because it is not aligned to a page. The other one is
    // aligned and probably unoccupied.
    constexpr uint32_t kUnaligned = 1, kFree = 0x20000000;
    std::vector<uint32_t> wishes = {kUnaligned, kUnaligned, kFree}, addresses, anywhere;
    ASSERT_EQ(init([&](const Turn& turn) {
                  EXPECT_EQ(turn.word(kSession + 116), turn.word(kSelfAddress) + kLargeVerb);
                  addresses.push_back(turn.word(kSelfAddress));
                  anywhere.push_back(turn.word(kAttachedAnywhere));
                  // Five turns result: three are answered with 293 and a wish, the fourth accepts
                  // the address, and the fifth carries the session request. From the third turn
                  // on, the library marks that it attached wherever the system chose.
                  if (addresses.size() > wishes.size()) return 0;
                  turn.word(kSelfAddress) = wishes[addresses.size() - 1];
                  return 293;
              }),
              0);
    EXPECT_EQ(anywhere, (std::vector<uint32_t>{0, 0, 1, 1, 1}));
    // The segment holds addresses of 32 bits, so the comparison is made on the low half of the
    // pointer.
    EXPECT_EQ(uint32_t(uintptr_t(session.verbBuffer)), addresses.back() + kLargeVerb);
    if (!isEmulated()) {  // the emulator has reserved every address
        EXPECT_EQ(addresses.back(), kFree);
    }
}

TEST_F(AgentSession, OpenHandsOverThePasswordAndTakesTheServersDescription) {
    // A copy of the turn, kept so that the test can look into the segment between calls, while the
    // player has it attached.
    Turn segment{};
    std::string serverName = "SERVER";
    ASSERT_EQ(init([&](const Turn& turn) {
                  segment = turn;
                  if (turn.request() == 2) {
                      // The sign-on kind is changed after init(), so the value 3 shows that
                      // opening sends the session's fields anew.
                      EXPECT_EQ(turn.bytes[kSession + 24], 3);
                      // With 300 the agent asks for the password. The library then calls the
                      // verifier callback and follows with request 9.
                      return 300;
                  }
                  if (turn.request() == 8) {
                      EXPECT_EQ(turn.text(kPassword), "next");
                  }
                  if (turn.request() != 9) return 0;
                  EXPECT_EQ(turn.text(kPassword), "secret");
                  EXPECT_EQ(turn.word(kResult), 7u);
                  // The bytes begin at the server's kind, 05, and code set, 0x16 = 22, followed by
                  // the date with the year 0x07cc = 1996. The two ffffffff overwrite the addresses
                  // at +60 and +64, and the four numbers after them are version, release, level
                  // and sublevel.
                  turn.put(kSession + 50, fromHex("05 16 07cc0c1f173b3a 00 ffffffff ffffffff"
                                                  "0002 0001 0003 0004 10"));
                  turn.put(kSession + 92, fromHex("ffffffff 00030000000001 00 0100 07cd"));
                  // 4 bytes of address, 4 with the sign-on mark and 8 of key fill +116 to +131, so
                  // the final 3 falls on kState. The texts below are still found although their
                  // addresses were overwritten: the library goes by its own offsets.
                  turn.put(kSession + 116, fromHex("ffffffff 01000000 '8 bytes!' 00000003"));
                  turn.put(15885, "one");
                  turn.put(15950, "two");
                  turn.put(15983, serverName);
                  return 0;
              }),
              0);
    session.signOnKind = SignOnKind::updateVerifier;
    ASSERT_EQ(sessOpen(session), 0);
    // The password must be gone from the segment when the call returns, over the full 65 bytes of
    // its field.
    EXPECT_EQ(std::string(segment.bytes + kPassword, 65), std::string(65, '\0'));
    EXPECT_EQ(session.state, SessionState::sSignedOn);
    EXPECT_TRUE(session.serverKind == 5 && session.serverCodeSet == 22 && session.authenticated);
    EXPECT_TRUE(session.serverDate.year == 1996 && session.authDate.year == 1997);
    EXPECT_TRUE(session.serverVersion == 2 && session.serverRelease == 1 &&
                session.serverLevel == 3 && session.serverSubLevel == 4);
    EXPECT_TRUE(session.serverCapabilities.has(3) && session.maxTxnObjects == 256);
    EXPECT_EQ(session.serverSettings.compression, ServerCompression::clientDecides);
    EXPECT_EQ(asText(bytesOf(session.sessionKey)), "8 bytes!");
    EXPECT_EQ(std::string(session.serverText1) + session.serverText2 + session.serverName,
              "onetwoSERVER");

    EXPECT_EQ(sessRegisterPswd(session, "next"), 0);
    EXPECT_EQ(segment.text(kPassword), "");
    // The script refers to this string, so the next opening answers with 17 characters. That is
    // refused, and the session keeps no part of the name.
    serverName.assign(17, 'x');
    EXPECT_EQ(sessOpen(session), 136);
    EXPECT_STREQ(session.serverName, "");
}

TEST_F(AgentSession, NoSessionKeyOutlivesTheSession) {
    const std::string key = "8 bytes!";
    auto forgotten = [this] { return !session.authenticated && session.sessionKey == DesBlock{}; };
    // A verb starts with its length in two big-endian bytes, here 4, so this one consists of its
    // header alone.
    uint8_t verb[] = {0, 4, 24, 0xA5};
    for (bool agentDies : {false, true}) {
        SCOPED_TRACE(agentDies);
        ASSERT_EQ(init([&](const Turn& turn) {
                      // Request 6 is the sending of a verb. The agent dies there in the second
                      // round, which tests the loss of the key on the error path as well as on a
                      // regular end.
                      if (turn.request() == 6 && agentDies) return kDie;
                      // Signed on, with the key of this sign-on.
                      if (turn.request() == 2) turn.put(kSession + 120, fromHex("01000000") + key);
                      return 0;
                  }),
                  0);
        ASSERT_EQ(sessOpen(session), 0);
        ASSERT_EQ(asText(bytesOf(session.sessionKey)), key);
        EXPECT_EQ(sessSendVerb(session, verb), agentDies ? 294 : 0);
        EXPECT_EQ(finish(), 0);
        EXPECT_TRUE(forgotten());
    }

    // A session that failed before must not keep its key through a start that fails.
    installAgent(home, "#!/bin/sh\n");
    // Sets up by hand what a broken session would have left: an error state, the mark of a sign-on
    // and its key.
    session.state = SessionState::sTransErr;
    session.authenticated = true;
    copyBytes(session.sessionKey, asBytes(key));
    EXPECT_EQ(sessInit(session), 294);
    EXPECT_TRUE(forgotten());
}

TEST_F(AgentSession, VerbsTakeTheLargeOrTheSmallBufferAndAreBounded) {
    std::string sent, incoming;
    uint32_t state = 3;
    ASSERT_EQ(init([&](const Turn& turn) {
                  // The library notes in the segment which buffer it chose. The script has to
                  // follow that word to read or write at the right place.
                  size_t buffer = turn.word(kSmallBuffer) ? kSmallVerb : kLargeVerb;
                  if (turn.request() == 6) sent = std::string(turn.bytes + buffer, 6);
                  if (turn.request() == 5) turn.put(buffer, incoming);
                  turn.word(kState) = state;
                  return 0;
              }),
              0);
    uint8_t own[300] = {};
    struct Case {
        MutableBytes buffer;
        std::string length;
        int sending, receiving;
    };
    // The session's own buffer takes up to 0x8008 = 32,776 bytes and a caller's up to 0x0100 =
    // 256. One byte more is refused, as is 3, less than the four header bytes. In the last row the
    // length 9 exceeds the 8 bytes given, although it is within 256. Refusals differ by direction,
    // hence two codes.
    const Case cases[] = {
        {verbBufferOf(session), "8008", 0, 0},     {own, "0100", 0, 0},
        {verbBufferOf(session), "8009", 109, 136}, {own, "0101", 131, 131},
        {verbBufferOf(session), "0003", 109, 136}, {own, "0003", 109, 136},
        {MutableBytes(own, 8), "0009", 109, 131},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        // Only six bytes are really filled, whatever length is claimed. They are enough to
        // recognise which verb arrived.
        std::string outgoing = fromHex(c.length + "07 a5 'go'");
        incoming = fromHex(c.length + "07 a5 'in'");
        copyBytes(c.buffer, asBytes(outgoing));
        // Cleared for each case, so that a refused verb is shown not to have reached the agent,
        // instead of the one before it being seen again.
        sent.clear();
        EXPECT_EQ(sessSendVerb(session, c.buffer), c.sending);
        EXPECT_EQ(sent, c.sending == 0 ? outgoing : "");
        EXPECT_EQ(sessRecvVerb(session, c.buffer), c.receiving);
        EXPECT_TRUE(c.receiving != 0 || asText(c.buffer).starts_with(incoming));
    }
    // The script reports this state from the next turn on. The library does not accept it as the
    // result of closing and marks the session as failed.
    state = 5;
    EXPECT_EQ(sessClose(session), 136);
    EXPECT_EQ(session.state, SessionState::sTransErr);
}

TEST_F(AgentSession, AVerbInPartsTravelsWholeAndItsLengthMustCountBoth) {
    std::string sent;
    ASSERT_EQ(init([&](const Turn& turn) {
                  if (turn.request() == 6) sent = std::string(turn.bytes + kLargeVerb, 8);
                  turn.word(kState) = 3;
                  return 0;
              }),
              0);
    const std::string tail = "ta";
    for (const char* length : {"0008", "0009", "0007"}) {
        SCOPED_TRACE(length);
        // The head has six bytes and the tail two, so only the length 8 counts both. With 9 or 7
        // nothing is sent.
        std::string head = fromHex(std::string(length) + "07 a5 'he'");
        sent.clear();
        int expected = std::string_view(length) == "0008" ? 0 : 109;
        EXPECT_EQ(sessSendVerbParts(session, asBytes(head), asBytes(tail)), expected);
        EXPECT_EQ(sent, expected == 0 ? head + tail : "");
    }
}

TEST_F(AgentSession, AnAgentThatDiesAtAnyRequestGives294) {
    // Without the signal, as before the API unblocks it, the wait must notice by itself.
    sigset_t child;
    sigemptyset(&child);
    sigaddset(&child, SIGCHLD);
    uint8_t verb[] = {0, 4, 24, 0xA5};
    // In the order of the calls: 0 and 1 belong to starting, 2 and 9 to opening, 6 to sending, 5
    // to receiving, 8 to the new password, 3 to closing and 4 to ending.
    for (uint32_t fatal : {0, 1, 2, 9, 6, 5, 8, 3, 4}) {
        SCOPED_TRACE(fatal);
        // The mask is set anew in each round, so the signal is blocked for request 1 and delivered
        // for the others.
        sigprocmask(fatal == 1 ? SIG_BLOCK : SIG_UNBLOCK, &child, nullptr);
        int result = init([fatal](const Turn& turn) {
            // Request 2 is answered with 300, since otherwise request 9 would not occur.
            return turn.request() == fatal ? kDie : turn.request() == 2 ? 300 : 0;
        });
        if (result == 0) result = sessOpen(session);
        if (result == 0) result = sessSendVerb(session, verb);
        if (result == 0) result = sessRecvVerb(session, verb);
        if (result == 0) result = sessRegisterPswd(session, "next");
        if (result == 0) result = sessClose(session);
        if (result != 0) {
            EXPECT_EQ(result, 294);
            // Once the agent is lost, opening fails again with 294, but closing succeeds, so a
            // caller can clean up in the usual order.
            EXPECT_EQ(sessOpen(session), 294);
            EXPECT_EQ(sessClose(session), 0);
        }
        // A death at request 4 first shows in finish(). In the other rounds the loss was reported
        // before, and ending gives 0.
        EXPECT_EQ(finish(), fatal == 4 ? 294 : 0);
        EXPECT_EQ(session.state, SessionState::sUninit);
    }
    EXPECT_TRUE(logged("TCA died during initialization.") && logged("TCA died unexpectedly."));
}

TEST_F(AgentSession, LostSemaphoresGive294) {
    ASSERT_EQ(init(agree), 0);
    semctl(traces->semaphoreId, 0, IPC_RMID, nullptr);
    EXPECT_EQ(sessOpen(session), 294);
    EXPECT_EQ(finish(), 0);

    ASSERT_EQ(init([](const Turn& turn) {
                  // Here the set disappears while the library waits for the answer. Above, it was
                  // already gone before the request was made.
                  if (turn.request() == 2) semctl(turn.traces.semaphoreId, 0, IPC_RMID, nullptr);
                  return 0;
              }),
              0);
    EXPECT_EQ(sessOpen(session), 294);
}

// The copy inherits the handler and the segment, but the agent is not its child.
TEST_F(AgentSession, AForkedCopyOfTheApplicationLeavesTheSessionAlone) {
    ASSERT_EQ(init(agree), 0);
    // The child runs the inherited handler by raising the signal itself. The session of the parent
    // must still open afterwards.
    EXPECT_EQ(Process([] { return raise(SIGCHLD); }).wait(), 0);
    EXPECT_EQ(sessOpen(session), 0);
}

TEST_F(AgentSession, TheApplicationGetsItsHandlerBack) {
    // The plus sign turns the lambda into a plain function pointer, which can be compared with
    // what signal returns.
    auto handler = +[](int) {};
    signal(SIGCHLD, handler);
    installAgent(home, "#!/bin/sh\n");
    EXPECT_EQ(sessInit(session), 294);
    ASSERT_EQ(init(agree), 0);
    EXPECT_EQ(finish(), 0);
    // signal returns the handler it replaces, so one call checks the restored handler and puts the
    // default back. The failed start and the full session before it must both have restored it.
    EXPECT_EQ(signal(SIGCHLD, SIG_DFL), handler);
}

}  // namespace
