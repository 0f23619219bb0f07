// The session layer against vrnserv, which reads and writes the wire with code of its own.
#include "common/text.h"
#include "scripted_session.h"
#include "session/binding.h"
#include "session/file_space_table.h"
#include "session/sign_on.h"
#include "support/store_server.h"

namespace {

constexpr const char* kNode = StoreServer::kNode;

class WithServer : public ScriptedSession {
protected:
    // The base class has already set the session up for its own listener. Port and node name are
    // replaced here, before a test opens anything.
    WithServer() {
        session.serverPort = server.port();
        session.nodeName = kNode;
        copyText(options.nodeName, kNode);
    }

    // The open session is closed first, as sessOpen is an error on a session that is signed on.
    int signOnWith(const std::string& secret, SignOnKind kind = SignOnKind::backupClient) {
        sessClose(session);
        password = secret;
        session.signOnKind = kind;
        return sessOpen(session);
    }

    StoreServer server;
};

TEST_F(WithServer, AnExpiredPasswordIsChangedAndOnlyTheNewOneSignsOn) {
    for (StoreSettings settings : {StoreSettings{}, StoreSettings{.ebcdic = true}}) {
        server.restart(settings);
        server.registerNode(kNode, "old [one]");
        // The case of letters does not matter in a password.
        EXPECT_EQ(signOnWith("OLD [one]"), 0);
        server.expirePassword();
        EXPECT_EQ(signOnWith("old [one]"), 52);

        // An expired password still admits a session of this kind, which is what makes the change
        // possible.
        ASSERT_EQ(signOnWith("old [one]", SignOnKind::updateVerifier), 0) << log();
        EXPECT_EQ(cuUpdVerifier(session, "old [one]", "a longer new one!"), 0);
        EXPECT_EQ(signOnWith("old [one]"), 137);
        EXPECT_EQ(signOnWith("a longer new one!"), 0);
        EXPECT_EQ(cuPing(session), 0);
    }
}

TEST_F(WithServer, AServerThatStopsAuthenticatingGetsNoPasswordUnderTheOldKey) {
    ASSERT_EQ(signOnWith(StoreServer::kPassword), 0);
    server.restart({.authentication = false});
    // The restart has cut the connection that was authenticated.
    EXPECT_EQ(cuPing(session), -50);

    // This server asks for no password at sign-on, so an empty one will do. The change still
    // checks the old password.
    ASSERT_EQ(signOnWith("", SignOnKind::updateVerifier), 0);
    EXPECT_NE(cuUpdVerifier(session, "not this one", "new"), 0);
    EXPECT_EQ(cuUpdVerifier(session, StoreServer::kPassword, "new"), 0);
    // The password changed without authentication must hold for a server that authenticates again.
    server.restart({});
    EXPECT_EQ(signOnWith("new"), 0);
}

TEST_F(WithServer, ItsPolicySetBindsAndItsFileSpacesComeAndGo) {
    for (bool ebcdic : {false, true}) {
        server.restart({.ebcdic = ebcdic});
        ASSERT_EQ(signOnWith(StoreServer::kPassword), 0);

        ASSERT_EQ(psqSendQuery(session), 0);
        // A node without a set gives 188 and leaves the own set in place, which the lines below go
        // on using.
        EXPECT_EQ(psqSendQuery(session, "nobody"), 188);
        EXPECT_STREQ(psqGetMC("LONGTERM")->archiveGroup->destination, "VAULT");
        EXPECT_STREQ(options.dirMc->name, "ORDINARY");
        Attrib file{};
        pbFileBind("/home/x", file, BindKind::backup);
        EXPECT_EQ(file.copyGroupNumber, psqGetMC("ORDINARY")->backupGroup->number);

        FsTable table{};
        ASSERT_EQ(cuFSAdd(session, {"/home", "ufs", asBytes("first")}), 0);
        uint32_t home = fsFindNumber(session, kNode, "/home", table);
        ASSERT_NE(home, NULL_FSID);
        // The update names the type alone. The information given when the file space was added
        // must survive it.
        EXPECT_EQ(cuFSUpd(session, home, {.actions = 2, .type = "vxfs"}), 0);

        FsTentry entry{};
        EXPECT_EQ(fsFindTentry(session, kNode, NULL_FSID, "/home", {}, entry), 0);
        EXPECT_STREQ(entry.type, "vxfs");
        EXPECT_EQ(asText(entry.informationHead).substr(0, 5), "first");

        EXPECT_EQ(cuFSDel(session, home, Repository::all), 0);
        // A second deletion reports 2, since nothing has that number any more.
        EXPECT_EQ(cuFSDel(session, home, Repository::all), 2);
        EXPECT_EQ(fsGetTable(session, kNode, table), 0);
        EXPECT_EQ(table.count, 0);
    }
}

}  // namespace
