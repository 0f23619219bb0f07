// Who the storage server lets in, and what each may reach.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "peer.h"
#include "session/file_space_verbs.h"
#include "session/policy.h"
#include "session/sign_on.h"

namespace {

TEST(StoreNodes, SignOnNeedsARegisteredNodeAndItsPasswordInEitherCodeSet) {
    const struct {
        Login login;
        int result;
    } kCases[] = {
        {{}, 0},
        {{"testnode", "OPEN-SESAME"}, 0},
        {{.password = "open-sesamf"}, 137},
        {{.node = "STRANGER"}, 53},
        {{.kind = SignOnKind::openRegistration}, 54},
    };
    StoreServer server;
    for (bool ebcdic : {false, true}) {
        server.restart({.ebcdic = ebcdic});
        for (const auto& [login, result] : kCases) {
            EXPECT_EQ(Peer(server, login).signOnResult, result)
                << ebcdic << login.node << login.password;
        }

        Peer peer(server);
        EXPECT_EQ(peer.session.serverCodeSet, ebcdic ? 22 : 21);
        ASSERT_EQ(psqSendQuery(peer.session), 0);
        EXPECT_STREQ(psqGetMC("LONGTERM")->archiveGroup->destination, "VAULT");
    }
}

TEST(StoreNodes, AClientThatIgnoresARefusalIsNotServed) {
    StoreServer server;
    // Identify, SignOn, a made-up opening, a made-up answer and then a Ping, all in one go.
    std::string verbs = fromHex(
        "0004 1d a5  0032 1a a5 66 00000000 04 02 00000008 00000000 00 00000000 0000"
        "dc000000000000000000000000000000 'TESTNODE'"
        "0018 16 a5 00000010 '0123456789abcdef'  0010 16 a5 00000008 '01234567'  0004 18 a5");
    Outcome replies = run({"bash", "-c", "exec 3<>/dev/tcp/127.0.0.1/$0 && cat >&3 && cat <&3",
                           std::to_string(server.port())},
                          verbs);
    ASSERT_GT(replies.out.size(), 12U);
    Image last(replies.out.substr(replies.out.size() - 12));
    EXPECT_EQ(last.get32(0), 0x000c11a5U);
    EXPECT_EQ(last.get8(11), 2);
}

TEST(StoreNodes, AnExpiredPasswordServesOnlyToChangeIt) {
    const Login changing{.kind = SignOnKind::updateVerifier};
    for (StoreSettings settings : {StoreSettings{}, {.ebcdic = true}, {.authentication = false}}) {
        StoreServer server(settings);
        server.expirePassword();
        EXPECT_EQ(Peer(server).signOnResult, 52);
        Peer misuser(server, changing);
        EXPECT_EQ(cuFSAdd(misuser.session, {.name = "/fs"}), -50);

        Peer peer(server, changing);
        EXPECT_EQ(cuUpdVerifier(peer.session, "guessed", "another-one"), kNotAllowed);
        EXPECT_EQ(cuUpdVerifier(peer.session, StoreServer::kPassword, "another-one"), 0);
        server.restart({.ebcdic = !settings.ebcdic});
        EXPECT_EQ(Peer(server).signOnResult, 137);
        EXPECT_EQ(Peer(server, {.password = "another-one"}).signOnResult, 0);
    }
}

TEST(StoreNodes, TheStoreIsPrivateAndHoldsNoPassword) {
    umask(0);
    StoreServer server;
    Peer peer(server);
    ASSERT_EQ(cuUpdVerifier(peer.session, StoreServer::kPassword, "open-barley"), 0);
    ASSERT_TRUE(contains(readFile(server.directory() + "/nodes"), StoreServer::kNode));
    for (const std::string& name : listDirectory(server.directory())) {
        std::string path = server.directory() + "/" + name;
        struct stat status {};
        ASSERT_EQ(stat(path.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 077, 0U) << name;
        EXPECT_FALSE(contains(readFile(path), "open-") || contains(readFile(path), "OPEN-"))
            << name;
    }
}

TEST(StoreNodes, ObjectsAreOutOfReachOfOtherNodesAndOwners) {
    StoreServer server;
    server.registerNode("OTHER", "secret");
    Peer ann(server, {.owner = "ann"});
    uint32_t space = ann.addFileSpace("/fs");
    cuBeginTxn(ann.session);
    ann.insert(Repository::archive, space, "/a", "private");
    ann.insert(Repository::backup, space, "/a", "private");
    ASSERT_EQ(ann.endTransaction(), 0);
    uint64_t id = idOf(ann.archives(space).at(0));

    for (const Login& login : {Login{"OTHER", "secret"}, Login{.owner = "bob"}}) {
        SCOPED_TRACE(login.node);
        Peer intruder(server, login);
        EXPECT_TRUE(intruder.archives(space).empty());
        Retrieved object = intruder.retrieve(Repository::archive, id);
        EXPECT_EQ(object.reason, kNoMatch);
        EXPECT_EQ(object.stream, "");
        cuBeginTxn(intruder.session);
        cuArchDel(intruder.session, id);
        EXPECT_EQ(intruder.endTransaction(), kNoMatch);
        cuBeginTxn(intruder.session);
        cuBackDel(intruder.session, {space, ObjectType::file, "", "/a"}, 101);
        EXPECT_EQ(intruder.endTransaction(), kNoMatch);
    }
    Peer other(server, {"OTHER", "secret"});
    EXPECT_EQ(cuFSDel(other.session, space, Repository::all), kNoMatch);
    EXPECT_EQ(Peer(server).retrieve(Repository::archive, id).stream, "private");
}

TEST(StoreNodes, TheCommandLineRefusesWhatItCannotDo) {
    TempDir store;
    const struct {
        Command arguments;
        const char* input;
        int status;
    } kCases[] = {
        {{"--register", "A"}, "\n", 1},
        {{"--register", "TWO WORDS"}, "secret\n", 1},
        {{"--register", "A", "--password", "secret"}, "", 2},
        {{"--expire", "A"}, "", 1},
        {{"--port", "70000"}, "", 2},
        {{"--port", "0", "--code-set", "utf8"}, "", 2},
    };
    for (const auto& [arguments, input, status] : kCases) {
        Command command{nativePath("bin/vrnserv"), "--store", store.path()};
        command.insert(command.end(), arguments.begin(), arguments.end());
        EXPECT_EQ(run(command, input).status, status) << arguments[0] << " " << arguments[1];
    }
    EXPECT_FALSE(fileExists(store.path("nodes")));
}

}  // namespace
