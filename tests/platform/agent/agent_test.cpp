// PASSWORDACCESS GENERATE from end to end: the public API, the agent and the server.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/sem.h>
#include <sys/shm.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <csignal>

#include "common/endian.h"
#include "support/api_client.h"
#include "support/hex.h"
#include "support/trusted_agent.h"

namespace {

// Serves as both user and group id.
constexpr uid_t kNobody = 65534;

// Counts down the library's waits for the agent; at 0 the agent is killed.
int waitsUntilKill = -1;
// What the last killed agent had in use. It stays empty while the countdown has not reached 0,
// which is how a test learns that no kill took place.
std::optional<AgentTraces> killed;

// Without arguments this is an application that gives no password, so a sign-on can succeed only
// with one that the agent has kept.
ClientSetup generate(const std::string& password = "", const std::string& userOptions = "") {
    return {.stanza = "PASSWORDACCESS GENERATE\nCOMPRESSION YES",
            .userOptions = userOptions,
            .password = password};
}

// Runs the real library in the test process against a StoreServer, with the agent installed in the
// client's home. Tests sign on through `client`, look up the agent with findAgent() while it runs,
// and afterwards check that nothing of it is left. The semtimedop() at the end of the file shares
// `waitsUntilKill` and `killed` with the tests.
class Agent : public testing::Test {
protected:
    // The countdown is switched off before anything else, because the globals outlive a single
    // test.
    void SetUp() override {
        stopKilling();
        if (!root) GTEST_SKIP() << kNeedsRoot;
        program = installAgent(client.home);
    }
    void TearDown() override { stopKilling(); }

    // At -1 the wrapper around semtimedop() neither counts nor kills.
    static void stopKilling() {
        waitsUntilKill = -1;
        killed.reset();
    }

    /// Signs on, stores `data`, finds it and reads it back.
    int roundTrip(const ClientSetup& setup, const std::string& data) {
        // The first step that fails decides the result and the later ones are left out, so the
        // data is compared only after a complete trip. The session stays open for the caller to
        // inspect or close.
        std::string restored;
        int code = client.openFileSpace(setup);
        if (code == 0) code = client.store(name, data);
        if (code == 0) code = client.restore(name, restored);
        EXPECT_TRUE(code != 0 || restored == data);
        return code;
    }

    std::string passwordFile() const { return program + ".passwords"; }

    // The members are built in this order: the server has to exist before the client can take its
    // port.
    bool root = becomeRoot();
    StoreServer server;
    ApiClient client{server.port()};
    std::string program;
    ApiObjName name = objectName("/home", "/notes");
};

TEST_F(Agent, NeedsThePasswordOnlyOnce) {
    // No password and a wrong one give the same code, and the refused one is not kept.
    EXPECT_EQ(client.open(generate()), 137);
    EXPECT_EQ(client.open(generate("wrong")), 137);
    EXPECT_EQ(readFile(passwordFile()), "");
    EXPECT_TRUE(nothingLeft());

    // The text is a run of growing products, 0, 7919, 39595 and so on, so that a piece lost or put
    // in the wrong place shows up in the comparison.
    std::string data;
    while (data.size() < 700'000) data += std::to_string(data.size() * 7919);
    EXPECT_EQ(roundTrip(generate(StoreServer::kPassword), data), 0);
    std::string trace = client.home.path("trace");
    // No password is given this time, so the kept one must do. The longer data tells this copy
    // from the one stored before.
    EXPECT_EQ(roundTrip(generate("", "TFLAGS sessverb trusted\nTRACEMAX 100\nTRACEFILE " + trace),
                        data + "more"),
              0);

    // The agent can be looked up only while the session is open; the result then says what must
    // have disappeared after the close.
    auto traces = findAgent(getpid());
    ASSERT_TRUE(traces);
    EXPECT_EQ(client.close(), 0);
    EXPECT_TRUE(nothingLeft(traces));

    struct stat status;
    ASSERT_EQ(stat(passwordFile().c_str(), &status), 0);
    // The mask drops the file type and keeps the permission, set-id and sticky bits.
    EXPECT_EQ(status.st_mode & 07777, 0600u);

    // Both processes write to the one ring, neither over the other's lines.
    std::string lines = readFile(trace);
    EXPECT_LT(lines.find("Tracing began"), lines.find("Identify"));
    EXPECT_LT(lines.find("SignOff"), lines.find("TCA has terminated."));
    // find() gives the largest size_t for missing text, so the comparison above would also hold if
    // this line had never been written.
    EXPECT_TRUE(contains(lines, "TCA has terminated."));
}

TEST_F(Agent, FollowsChangesOfThePassword) {
    ASSERT_EQ(client.open(generate(StoreServer::kPassword)), 0);
    // The change goes through the API, so the kept password follows it and the next sign-on needs
    // none.
    EXPECT_EQ(vrnChangePW(client.handle, StoreServer::kPassword, "second"), 0);
    EXPECT_EQ(client.open(generate()), 0);

    // This change happens at the server alone. The kept "second" is now refused until the
    // application itself gives "third", which is then kept in its place.
    server.registerNode(StoreServer::kNode, "third");
    EXPECT_EQ(client.open(generate()), 137);
    EXPECT_EQ(client.open(generate("third")), 0);
    EXPECT_EQ(client.open(generate()), 0);
}

TEST_F(Agent, OffersAPasswordOnlyToTheServerThatAcceptedIt) {
    ASSERT_EQ(client.open(generate(StoreServer::kPassword)), 0);
    client.close();
    StoreServer another;
    // Only the port differs, yet the result is the same as when no password is kept at all.
    client.port = another.port();
    EXPECT_EQ(client.open(generate()), 137);
}

// The API restarts a session whose check fails, so some deaths go unnoticed by the application.
TEST_F(Agent, MayBeKilledAtAnyRequest) {
    int failures = 0;
    // Pass 0 kills at the first wait, pass 1 at the second, and so on. The loop ends with the
    // first round trip that has fewer waits than `nth`, for then `killed` stays empty; the test
    // for 0 lets the first pass begin.
    for (int nth = 0; nth == 0 || killed; ++nth) {
        SCOPED_TRACE(nth);
        killed.reset();
        waitsUntilKill = nth;
        int code = roundTrip(generate(StoreServer::kPassword), "a few bytes");
        // A failure is accepted only as code 294 and only if an agent was really killed in this
        // pass.
        EXPECT_TRUE(code == 0 || (code == 294 && killed)) << code;
        failures += code != 0;
        client.close();
        EXPECT_TRUE(nothingLeft(killed));
    }
    // Without this the test would pass even if the loop ended after a few kills or none of them
    // was noticed.
    EXPECT_GT(failures, 15);
}

// SIGTERM goes to both processes, as it does when a whole job is ended.
TEST_F(Agent, EndsWithItsParentAndClearsUp) {
    for (int ending : {SIGKILL, SIGTERM}) {
        SCOPED_TRACE(ending);
        Process application([&] {
            printf("%d\n", client.open(generate(StoreServer::kPassword)));
            fclose(stdout);
            return pause();
        });
        ASSERT_EQ(application.readLine(), "0");
        ASSERT_EQ(application.readLine(), "");  // the agent does not hold the pipe open
        auto traces = findAgent(application.pid());
        ASSERT_TRUE(traces);
        // With SIGKILL only the application is hit, and the agent has to notice by itself that its
        // parent has gone.
        if (ending == SIGTERM) kill(traces->agentPid, ending);
        application.signal(ending);
        // The agent is no child of the test, which therefore cannot wait for it and has to look
        // repeatedly.
        EXPECT_TRUE(eventually([&] { return traces->gone(); }));
    }
}

/// Root has given the password and stored an object; then another user takes over.
class AgentOfAUser : public Agent {
protected:
    void SetUp() override {
        Agent::SetUp();
        // A skip in the base class returns only from the base class's SetUp, so it has to be asked
        // for here.
        if (IsSkipped()) return;
        ASSERT_EQ(roundTrip(generate(StoreServer::kPassword), "root's"), 0);
        client.close();

        struct statvfs fileSystem;
        ASSERT_EQ(statvfs(program.c_str(), &fileSystem), 0);
        for (const char* file : {"vrn.sys", "vrn.opt"}) {
            // On a file system mounted with nosuid the agent would not gain root, and chown fails
            // where the second user cannot be given files.
            if ((fileSystem.f_flag & ST_NOSUID) ||
                chown(client.home.path(file).c_str(), kNobody, 0) != 0) {
                GTEST_SKIP() << "this needs a second user and set-user-id programs";
            }
        }
        std::string repository = readFile(client.home.path("vrcameng.txt"));
        // Removing the name first makes the write create a new file here instead of changing
        // whatever the name led to. The modes below let the other user read it and enter the
        // directory.
        unlink(client.home.path("vrcameng.txt").c_str());
        chmod(client.home.write("vrcameng.txt", repository).c_str(), 0644);
        chmod(client.home.path().c_str(), 0755);
    }

    /// An application of that user, which prints the result of `work` and keeps its session.
    static Process asUser(const std::function<std::string()>& work) {
        return Process([&] {
            // The group has to change first, since a process that has given up root may no longer
            // choose it.
            require(setgid(kNobody) == 0 && setuid(kNobody) == 0, "setuid");
            puts(work().c_str());
            fflush(stdout);
            // Waiting here keeps the session and its agent alive while the test looks at them.
            return pause();
        });
    }
};

TEST_F(AgentOfAUser, GivesUpRootAndKeepsThePasswordOutOfReach) {
    // The line is "0" alone only if the sign-on succeeded and reading the password file yielded
    // nothing.
    Process application =
        asUser([&] { return std::to_string(client.open(generate())) + readFile(passwordFile()); });
    ASSERT_EQ(application.readLine(), "0");
    auto traces = findAgent(application.pid());
    ASSERT_TRUE(traces);
    std::string status = "/proc/" + std::to_string(traces->agentPid) + "/status";
    // The four numbers are the real, effective, saved and file-system user ids. If the saved one
    // were still 0, the process could become root again.
    EXPECT_TRUE(contains(readFile(status), "Uid:\t65534\t65534\t65534\t65534"));

    // The kernel gives the entries of a process to root when its user may not look into it.
    struct stat entry;
    ASSERT_EQ(stat(status.c_str(), &entry), 0);
    EXPECT_EQ(entry.st_uid, 0u);
}

TEST_F(AgentOfAUser, ReachesOnlyThatUsersObjects) {
    std::vector<ApiBackQueryResp> found;
    ASSERT_EQ(client.open(generate()), 0);
    ASSERT_EQ(client.listBackups(name, found), 0);
    ASSERT_EQ(found.size(), 1u);
    client.close();

    // The name changes before the process starts, so the user stores under it and the test later
    // searches for the same object.
    name = objectName("/home", "/mine");
    Process application = asUser([&] {
        std::string data;
        int own = roundTrip(generate(), "data");
        // A fetch that succeeded would put root's data into the line instead of "refused".
        return std::to_string(own) + (client.fetch(found[0].id, data) ? " refused" : " " + data);
    });
    EXPECT_EQ(application.readLine(), "0 refused");

    ASSERT_EQ(client.open(generate()), 0);
    ASSERT_EQ(client.listBackups(name, found), 0);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_STREQ(found[0].owner, "nobody");
}

// The user may be playing the server, to replace the password or to fill the file.
TEST_F(AgentOfAUser, KeepsNoPasswordOfThatUser) {
    std::string kept = readFile(passwordFile());
    // The server now accepts the password that the user gives, so the sign-on succeeds although
    // the kept one differs.
    server.registerNode(StoreServer::kNode, "another");
    Process application = asUser([&] { return std::to_string(client.open(generate("another"))); });
    EXPECT_EQ(application.readLine(), "0");
    EXPECT_TRUE(readFile(passwordFile()) == kept);
}

TEST_F(Agent, RefusesAPasswordFileThatIsNotRootsAlone) {
    // The password is right each time, so 294 comes from the state of the file or its directory,
    // not from the server.
    auto refused = [&] { return client.open(generate(StoreServer::kPassword)) == 294; };
    chmod(client.home.path().c_str(), 0770);
    EXPECT_TRUE(refused());
    EXPECT_TRUE(contains(client.errorLog(), "QMT4513E"));
    chmod(client.home.path().c_str(), 0700);

    std::string elsewhere = client.home.write("elsewhere", "");
    // The target has the right mode, which leaves the link as the only fault. The rename then puts
    // the same file in the link's place, and it is accepted.
    chmod(elsewhere.c_str(), 0600);
    ASSERT_EQ(symlink(elsewhere.c_str(), passwordFile().c_str()), 0);
    EXPECT_TRUE(refused());
    ASSERT_EQ(rename(elsewhere.c_str(), passwordFile().c_str()), 0);
    EXPECT_FALSE(refused());
    chmod(passwordFile().c_str(), 0640);
    EXPECT_TRUE(refused());
}

// Requests that the library would never make, one after the other on a session that is signed on.
TEST_F(Agent, DistrustsTheSegment) {
    ASSERT_EQ(client.open(generate(StoreServer::kPassword)), 0);
    std::string kept = readFile(passwordFile());
    auto traces = findAgent(getpid());
    ASSERT_TRUE(traces);
    auto* segment = static_cast<char*>(shmat(traces->segmentId, nullptr, 0));
    // Numbers in the segment are big-endian. The loop below writes the request at 36 and the
    // choice of buffer at 72, and reads the result at 40.
    auto word = [&](size_t offset) -> be32& { return *reinterpret_cast<be32*>(segment + offset); };

    struct Case {
        const char* what;
        uint32_t request, result;
        size_t offset = 0;
        std::string bytes;
        bool smallBuffer = false;
    };
    // The order counts: the requests that need the signed-on session come first, and the last two
    // expect 136 because the bad node name before them leaves no session open.
    const Case cases[] = {
        {"a verb beyond the large buffer", 6, 109, 16264, fromHex("8009 18 a5")},
        {"a verb beyond the small buffer", 6, 109, 16000, fromHex("0101 18 a5"), true},
        {"a password without an end", 8, 113, 80, std::string(68, 'x')},
        {"a password that was not asked for", 9, 136},
        {"no such request", 10, 136},
        {"a node name without an end", 1, 109, 14714, std::string(65, 'x')},
        {"an open after that", 2, 136},
        {"a password without a session", 8, 136, 80, fromHex("'mine' 00")},
    };
    for (const Case& c : cases) {
        c.bytes.copy(segment + c.offset, c.bytes.size());
        word(36) = c.request;
        word(72) = c.smallBuffer;
        // The first two operations take effect together: semaphore 0 goes up and 1 goes down,
        // which waits while 1 is at 0. The third waits until semaphore 0 is back at 0; only then
        // is the result read.
        sembuf release[] = {{0, 1, 0}, {1, -1, 0}}, untilDone = {0, 0, 0};
        ASSERT_EQ(semop(traces->semaphoreId, release, 2), 0);
        // A signal can interrupt the wait, which is then simply begun again.
        ASSERT_EQ(TEMP_FAILURE_RETRY(semop(traces->semaphoreId, &untilDone, 1)), 0);
        EXPECT_EQ(word(40), c.result) << c.what;
    }
    shmdt(segment);
    EXPECT_TRUE(readFile(passwordFile()) == kept);
}

// Each call is right but for one thing. The first has no fault: it gets as far as the repository.
TEST_F(Agent, ChecksHowItIsStarted) {
    // The defaults describe a correct start, so each entry below names only what differs and the
    // status it leads to.
    struct Case {
        int status;
        std::string identification = VARN_AGENT_ID;
        std::string marker = "VARN TCA Shared Memory Block";
        size_t size = 49040;
        int mode = 0600;
        std::string launcher = R"(exec "$@")";
    };
    // In a launcher "$@" is the agent's program with its two arguments. With exec the agent
    // replaces the shell and so has the test, which made the segment, as its parent; without exec
    // the shell stands between them.
    const Case cases[] = {
        {.status = 202},
        {.status = 202,  // no library is taken from the working directory
         .launcher = R"(mkdir planted; cd planted; echo bait >libc.so.6; exec "$@")"},
        {.status = 200, .identification = "something else"},
        {.status = 200, .marker = "VARN"},
        {.status = 200, .size = 4096},
        {.status = 200, .mode = 0666},
        {.status = 200, .launcher = R"("$@"; exit $?)"},  // the segment is not its parent's
        {.status = 201, .launcher = R"(exec 3<&-; ulimit -n 4; exec "$@")"},
        {.status = 201,  // its path no longer leads to it
         .launcher = R"(ln "$1" x; exec 9<x; rm x; shift; exec /proc/self/fd/9 "$@")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(&c - cases);
        int segmentId = shmget(IPC_PRIVATE, c.size, c.mode);
        int semaphoreId = semget(IPC_PRIVATE, 2, 0600);
        auto* segment = static_cast<char*>(shmat(segmentId, nullptr, 0));
        c.marker.copy(segment, c.marker.size());
        *reinterpret_cast<be32*>(segment + 52) = semaphoreId;

        Command call = {"sh", "-c", c.launcher, "sh"};
        call.insert(call.end(), {program, std::to_string(segmentId), c.identification});
        // The launchers create `planted` and `x` by relative names, so these land in the client's
        // home.
        ASSERT_EQ(chdir(client.home.path().c_str()), 0);
        EXPECT_EQ(run(call).status, c.status);

        // System V segments and semaphores outlive the processes that use them, so detaching is
        // not enough and each case removes its own.
        shmdt(segment);
        shmctl(segmentId, IPC_RMID, nullptr);
        semctl(semaphoreId, 0, IPC_RMID, nullptr);
    }
}

}  // namespace

// Stands between the library and the C library's function.
extern "C" int semtimedop(int id, sembuf* operations, size_t count, const timespec* limit) {
    // Starting from 2, two waits pass and the third kills; the counter is then -1, so there is one
    // kill each time it is set. The kill comes before the real wait, which therefore begins with
    // the agent already hit.
    if (waitsUntilKill >= 0 && waitsUntilKill-- == 0) {
        killed = findAgent(getpid());
        // kill() with 0 or a negative number would signal a whole process group.
        if (killed && killed->agentPid > 0) kill(killed->agentPid, SIGKILL);
    }
    // RTLD_NEXT skips this definition and finds the C library's, once for the whole run.
    static auto* real = reinterpret_cast<decltype(&semtimedop)>(dlsym(RTLD_NEXT, "semtimedop"));
    return real(id, operations, count, limit);
}
