// Transactions: what goes over the wire for an object, what is refused, and what is kept.
#include "api_test.h"

namespace {

using Store = Api;

// The lengths of the Data verbs since the last look, with a C for each Confirm.
std::string cadence(Relay& relay) {
    std::string lengths;
    for (const std::string& verb : relay.sent({kData, kConfirm})) {
        lengths += verb.size() == 4 ? "C " : std::to_string(verb.size()) + " ";
    }
    return lengths;
}

std::string repeated(const std::string& text, int times) {
    return times == 0 ? "" : text + repeated(text, times - 1);
}

TEST_F(Store, ObjectsComeBackWholeInBothCodeSetsPlainAndCompressed) {
    const struct {
        size_t size, sendPiece, getPiece;
    } cases[] = {
        {0, 100, 100},
        {1, 1, 1},
        {5000, 7, 13},
        {32753, 65536, 32753},
        {32754, 32753, 1000},
        {65517, 65517, 32764},
        {600'000, 100'000, 32768},
    };
    for (bool ebcdic : {false, true}) {
        server.restart({.ebcdic = ebcdic});
        for (const ClientSetup& setup : {ClientSetup{}, kCompressing}) {
            ASSERT_EQ(client.open(setup), 0);
            for (const auto& one : cases) {
                SCOPED_TRACE(setup.config + std::to_string(one.size) + (ebcdic ? " EBCDIC" : ""));
                std::string data = prose(one.size);
                ASSERT_EQ(client.store(kName, data, {.piece = one.sendPiece}), 0);
                EXPECT_TRUE(restored(kName, one.getPiece) == data);
            }
        }
    }
}

TEST_F(Store, InsertAndDataVerbsHaveTheirBytes) {
    ASSERT_EQ(client.store(kName, "abcde", {.piece = 3, .owner = "ann", .info = "xy"}), 0);
    auto verbs = relay.sent({kBackIns, kData});
    ASSERT_EQ(verbs.size(), 3u);
    EXPECT_EQ(toHex(verbs[0].substr(8)),
              toHex(fromHex("01 0000 0005 0005 0004 00000065 00000001 0009 0003 000c 0016"
                            "00000000 00000005 00 01 '/dir/fileann'"
                            "05 05 14 0002 0c ff 02 ffffffff ffffffff 0001 0000 'xy'")));
    EXPECT_EQ(toHex(verbs[1]), toHex(fromHex("0012 07 a5 00 02 02 ffffffff ffffffff 'abc'")));
    EXPECT_EQ(toHex(verbs[2]), toHex(fromHex("0006 07 a5 'de'")));

    ASSERT_EQ(client.store(kName, "", {.sendType = VRN_SEND_ARCHIVE_MOUNT_WAIT}), 0);
    verbs = relay.sent({kArchIns, kData});
    ASSERT_EQ(verbs.size(), 1u);
    EXPECT_EQ(Image(verbs[0]).get8(46), 2);
}

TEST_F(Store, ConfirmsKeepTheirCadence) {
    ASSERT_EQ(client.store(kName, prose(20469)), 0);
    EXPECT_EQ(cadence(relay), "20484 ");
    ASSERT_EQ(client.store(kName, prose(32753)), 0);
    EXPECT_EQ(cadence(relay), "C 32768 ");
    ASSERT_EQ(client.store(kName, prose(17 * 32764), {.piece = 1 << 20}), 0);
    EXPECT_EQ(cadence(relay), "C " + repeated("32768 ", 16) + "C 32768 15 ");

    // After 20,480 bytes of input and every further 256,000, also when no verb fills up.
    ASSERT_EQ(client.open(kCompressing), 0);
    ASSERT_EQ(client.store(kName, std::string(800'000, 'a')), 0);
    EXPECT_EQ(relay.sent({kConfirm}).size(), 4u);
}

TEST_F(Store, CompressionFollowsServerOptionAndEstimate) {
    using Setting = StoreSettings::Compression;
    const struct {
        Setting server;
        bool option;
        uint32_t sendType;
        uint64_t estimate;
        bool compressed;
    } cases[] = {
        {Setting::client, true, VRN_SEND_BACKUP, 2038, false},
        {Setting::client, true, VRN_SEND_BACKUP, 2039, true},
        {Setting::client, true, VRN_SEND_BACKUP, 0, false},
        {Setting::client, true, VRN_SEND_BACKUP, 0xFFFFFFFF, true},
        {Setting::client, true, VRN_SEND_ARCHIVE, uint64_t{1} << 32, true},
        {Setting::client, false, VRN_SEND_BACKUP, 9000, false},
        {Setting::yes, false, VRN_SEND_BACKUP, 9000, true},
        {Setting::no, true, VRN_SEND_BACKUP, 9000, false},
    };
    for (const auto& one : cases) {
        SCOPED_TRACE(&one - cases);
        server.restart({.compression = one.server});
        ASSERT_EQ(client.open(one.option ? kCompressing : ClientSetup{}), 0);
        ASSERT_EQ(client.store(kName, prose(9000), {one.sendType, 65536, one.estimate}), 0);
        auto verbs = relay.sent({kData});
        ASSERT_EQ(verbs.size(), 1u);
        EXPECT_EQ(toHex(verbs[0].substr(4, 3)), one.compressed ? "02f1d9" : "000202");
    }
}

TEST_F(Store, EmptyPiecesAndAnEarlyCommitLoseNothing) {
    for (const ClientSetup& setup : {ClientSetup{}, kCompressing}) {
        ASSERT_EQ(client.open(setup), 0);
        std::string data = prose(100'000);
        ASSERT_EQ(vrnBeginTxn(handle), 0);
        ASSERT_EQ(client.beginObject(kName, "", {.estimate = data.size()}), 0);
        for (const std::string& piece : {std::string(), data, std::string(), data}) {
            ApiBuffer buffer = bufferOver(piece);
            ASSERT_EQ(vrnSendData(handle, &buffer), 0);
            EXPECT_EQ(buffer.used, piece.size());
            ASSERT_EQ(vrnSendData(handle, nullptr), 0);
        }
        ASSERT_EQ(client.commit(), 0);
        EXPECT_TRUE(restored(kName) == data + data);
        // The commit has let go of the object's send area, which the sanitizers would see lost.
        EXPECT_EQ(client.store(kName, "next"), 0);
    }
}

TEST_F(Store, AFailedSendLetsTheTransactionOnlyAbort) {
    const struct {
        const char* what;
        std::string data;
        int code;
    } cases[] = {
        {"grows at once", noise(100'000), VRN_RC_DATA_GREW},
        {"grows later", prose(100'000) + noise(300'000), VRN_RC_DATA_GREW},
        {"grows at its end", noise(3000), VRN_RC_OK},
        {"refused Confirm", prose(100'000), VRN_RC_WILL_ABORT},
    };
    ASSERT_EQ(client.open(kCompressing), 0);
    for (const auto& one : cases) {
        SCOPED_TRACE(one.what);
        if (one.code == VRN_RC_WILL_ABORT) relay.answer(kConfirm, framed(kConfirmResp, "\2"));
        ASSERT_EQ(vrnBeginTxn(handle), 0);
        ASSERT_EQ(client.sendObject(objectName("/dir", "/first"), "whole"), 0);
        EXPECT_EQ(client.beginObject(kName, one.data), one.code);
        EXPECT_EQ(client.commit(), VRN_RC_ABORTED);
        EXPECT_EQ(toHex(relay.sent({kEndTxn}).back()), "000613a50203");
        EXPECT_TRUE(backups().empty());
    }
}

TEST_F(Store, CompressAlwaysSendsDataThatGrows) {
    ASSERT_EQ(client.open({.config = "compression yes\ncompressalways yes\n"}), 0);
    ASSERT_EQ(client.store(kName, noise(100'000)), 0);
    EXPECT_TRUE(restored(kName) == noise(100'000));
}

TEST_F(Store, OnlyACommitKeepsAnything) {
    ASSERT_EQ(vrnBeginTxn(handle), 0);
    ASSERT_EQ(client.sendObject(kName, "data"), 0);
    EXPECT_EQ(vrnEndTxn(handle, 3, &client.reason), VRN_RC_BAD_ARGUMENT);
    EXPECT_EQ(vrnEndTxn(handle, VRN_VOTE_COMMIT, nullptr), VRN_RC_BAD_ARGUMENT);
    EXPECT_EQ(vrnEndTxn(handle, VRN_VOTE_ABORT, &client.reason), VRN_RC_ABORTED);
    EXPECT_EQ(client.reason, VRN_RC_CLIENT_VOTED_ABORT);

    ASSERT_EQ(vrnBeginTxn(handle), 0);
    ASSERT_EQ(client.beginObject(kName, "data"), 0);
    ASSERT_EQ(client.open(), 0);
    EXPECT_TRUE(backups().empty());

    relay.answer(kEndTxn, aborted(17));
    EXPECT_EQ(client.store(kName, "data"), VRN_RC_ABORTED);
    EXPECT_EQ(client.reason, 17);
}

TEST_F(Store, ATransactionHasALimitAndOneDestination) {
    server.restart({.maxObjects = 3});
    ASSERT_EQ(client.open({.config = "include /data/vault/* longterm\n"}), 0);
    ASSERT_EQ(vrnBeginTxn(handle), 0);
    EXPECT_EQ(client.sendObject(objectName("", "/vault", VRN_OBJECT_DIRECTORY), ""), 0);
    EXPECT_EQ(client.sendObject(objectName("/vault", "/a"), "a"), 0);
    EXPECT_EQ(client.sendObject(kName, "elsewhere"), VRN_RC_TXN_FULL);
    EXPECT_EQ(client.sendObject(objectName("/vault", "/b"), "b"), 0);
    EXPECT_EQ(client.sendObject(objectName("/vault", "/c"), "c"), VRN_RC_TXN_FULL);
    EXPECT_EQ(client.commit(), 0);
    EXPECT_EQ(client.store(kName, "elsewhere"), 0);
    EXPECT_EQ(restored(objectName("/vault", "/b")), "b");
}

TEST_F(Store, BindingFollowsTheStatementsOfTheConfiguration) {
    std::string patterns = client.home.write(
        "patterns", "tcpport ignored\nexclude /data/tmp/*\nin /data/tmp/keep archiveonly\n");
    ASSERT_EQ(client.open({.config = "* remark\n\nI " + patterns +
                                     "\nINCL '/data/my files/*' backuponly\nEX core\n"
                                     "EX /data/[\\]/*\n"
                                     "dirmc longterm\n"}),
              0);
    const struct {
        ApiObjName name;
        uint32_t sendType;
        int bound;
        std::string className, groups;
        int sent;
    } cases[] = {
        {kName, VRN_SEND_BACKUP, 0, "DEFAULT", "BACKUPS/ARCHIVES", 0},
        {objectName("//my files/", "/a/"), VRN_SEND_BACKUP, 0, "BACKUPONLY", "BACKUPS/", 0},
        {objectName("/my files", "/a"), VRN_SEND_ARCHIVE, 0, "BACKUPONLY", "BACKUPS/", 2082},
        {objectName("/tmp", "/keep"), VRN_SEND_BACKUP, 0, "ARCHIVEONLY", "/ARCHIVES", 2081},
        {objectName("/tmp", "/x"), VRN_SEND_BACKUP, VRN_RC_EXCLUDED},
        {objectName("/a/b", "/core"), VRN_SEND_BACKUP_MOUNT_WAIT, VRN_RC_EXCLUDED},
        {objectName("/\\", "/x"), VRN_SEND_BACKUP, VRN_RC_EXCLUDED},
        {objectName("/tmp", "/x"), VRN_SEND_ARCHIVE, 0, "DEFAULT", "BACKUPS/ARCHIVES", 0},
        {objectName("", "/tmp", 2), VRN_SEND_BACKUP, 0, "LONGTERM", "BACKUPS/ARCHIVES", 0},
        {kName, 4, VRN_RC_BAD_BIND_TYPE},
        {objectName("/dir", "/file", 3), VRN_SEND_BACKUP, VRN_RC_BAD_OBJECT_TYPE},
    };
    for (const auto& one : cases) {
        SCOPED_TRACE(&one - cases);
        ApiMcBinding binding{VRN_RECORD_VERSION};
        ASSERT_EQ(vrnBindMC(handle, &one.name, one.sendType, &binding), one.bound);
        if (one.bound != 0) continue;
        EXPECT_EQ(binding.className, one.className);
        EXPECT_EQ(binding.backupGroup + std::string("/") + binding.archiveGroup, one.groups);
        EXPECT_EQ(binding.hasBackupGroup, one.groups.front() != '/');
        EXPECT_EQ(binding.hasArchiveGroup, one.groups.back() != '/');
        EXPECT_EQ(client.store(one.name, "", {one.sendType}), one.sent);
    }
}

TEST_F(Store, BadObjectsAreRefusedAndTheTransactionGoesOn) {
    struct Call {
        ApiObjName name;
        ApiObjAttributes attributes{VRN_RECORD_VERSION};
        ApiArchiveDesc archive{VRN_RECORD_VERSION, "text"};
        ApiBuffer data = bufferOver("data");
        uint32_t type = VRN_SEND_ARCHIVE;
    };
    static const std::string kLongText(256, 'd');
    const struct {
        void (*spoil)(Call&);
        int code;
    } cases[] = {
        {[](Call& c) { padText(c.name.fileSpace, "/", 'x'); }, VRN_RC_LONG_FS_NAME},
        {[](Call& c) { padText(c.name.highLevel, "/", 'x'); }, VRN_RC_LONG_HIGH_LEVEL},
        {[](Call& c) { padText(c.name.lowLevel, "/", 'x'); }, VRN_RC_LONG_LOW_LEVEL},
        {[](Call& c) { c.name.fileSpace[1] = '?'; }, VRN_RC_WILDCARD_IN_NAME},
        {[](Call& c) { c.name.highLevel[0] = '*'; }, VRN_RC_WILDCARD_IN_NAME},
        {[](Call& c) { c.name.lowLevel[1] = '*'; }, VRN_RC_WILDCARD_IN_NAME},
        {[](Call& c) { c.name.fileSpace[0] = '\0'; }, VRN_RC_BAD_FS_NAME},
        {[](Call& c) { c.name.highLevel[0] = 'x'; }, VRN_RC_BAD_HIGH_LEVEL},
        {[](Call& c) { c.name.lowLevel[0] = '\0'; }, VRN_RC_BAD_LOW_LEVEL},
        {[](Call& c) { c.name.type = VRN_OBJECT_DIRECTORY; }, VRN_RC_BAD_OBJECT_TYPE},
        {[](Call& c) { c.type = VRN_SEND_BACKUP, c.name.type = 2; }, VRN_RC_NOT_BOUND},
        {[](Call& c) { c.name.lowLevel[1] = 'F'; }, VRN_RC_NOT_BOUND},
        {[](Call& c) { c.type = VRN_SEND_BACKUP; }, VRN_RC_NOT_BOUND},  // bound for archive
        {[](Call& c) { c.type = 4; }, VRN_RC_BAD_SEND_TYPE},
        {[](Call& c) { c.attributes.version = 2; }, VRN_RC_BAD_RECORD_VERSION},
        {[](Call& c) { c.attributes.infoLength = 256; }, VRN_RC_LONG_OBJECT_INFO},
        {[](Call& c) { c.attributes.infoLength = 1; }, VRN_RC_BAD_ARGUMENT},
        {[](Call& c) { padText(c.attributes.owner, "", 'x'); }, VRN_RC_BAD_ARGUMENT},
        {[](Call& c) { copyText(c.attributes.owner, "bob"); }, VRN_RC_WRONG_OWNER},
        {[](Call& c) { c.archive.version = 0; }, VRN_RC_BAD_RECORD_VERSION},
        {[](Call& c) { c.archive.description = kLongText.c_str(); }, VRN_RC_LONG_DESCRIPTION},
        {[](Call& c) { c.data.version = 0; }, VRN_RC_BAD_RECORD_VERSION},
        {[](Call& c) { c.data.data = nullptr; }, VRN_RC_BAD_ARGUMENT},
    };
    ASSERT_EQ(client.open({.owner = "ann"}), 0);
    ASSERT_EQ(vrnBeginTxn(handle), 0);
    ApiObjName elsewhere = kName;
    copyText(elsewhere.fileSpace, "/DATA");
    EXPECT_EQ(client.sendObject(elsewhere, "data"), VRN_RC_FS_UNREGISTERED);

    ApiMcBinding binding{VRN_RECORD_VERSION};
    ASSERT_EQ(vrnBindMC(handle, &kName, VRN_SEND_ARCHIVE, &binding), 0);
    for (const auto& one : cases) {
        Call c{kName};
        one.spoil(c);
        EXPECT_EQ(vrnSendObj(handle, c.type, &c.archive, &c.name, &c.attributes, &c.data), one.code)
            << &one - cases;
    }
    Call c{kName};
    EXPECT_EQ(vrnSendObj(handle, c.type, &c.archive, nullptr, &c.attributes, nullptr), 2000);
    EXPECT_EQ(vrnSendObj(handle, c.type, &c.archive, &c.name, nullptr, nullptr), 2004);
    EXPECT_EQ(vrnSendObj(handle, c.type, nullptr, &c.name, &c.attributes, nullptr), 109);
    EXPECT_EQ(vrnSendObj(handle, c.type, &c.archive, &c.name, &c.attributes, &c.data), 0);
    EXPECT_STREQ(c.attributes.owner, "ann");
    EXPECT_EQ(client.commit(), 0);
    EXPECT_EQ(relay.sent({kBackIns, kArchIns}).size(), 1u);
}

TEST_F(Store, BackupsAndArchivesCanBeDeleted) {
    ASSERT_EQ(client.store(kName, "backup"), 0);
    ASSERT_EQ(client.store(kName, "archive", {VRN_SEND_ARCHIVE}), 0);
    ApiArchQuery everyArchive{VRN_RECORD_VERSION, &kName, "", {}, {65535}, {}, {65535}};
    std::vector<ApiArchQueryResp> archives;
    ASSERT_EQ(client.query(VRN_QUERY_ARCHIVE, everyArchive, archives), 0);
    ApiDeleteInfo archive{.archive = {VRN_RECORD_VERSION, archives.at(0).id}};
    ApiDeleteInfo backup{.backup = {VRN_RECORD_VERSION, &kName, backups().at(0).copyGroup}};

    ASSERT_EQ(vrnBeginTxn(handle), 0);
    EXPECT_EQ(vrnDeleteObj(handle, 2, backup), VRN_RC_BAD_DELETE_TYPE);
    EXPECT_EQ(vrnDeleteObj(handle, VRN_DELETE_BACKUP, {.backup = {1, &kName, 0}}), 2081);
    EXPECT_EQ(vrnDeleteObj(handle, VRN_DELETE_BACKUP, {.backup = {1, nullptr, 1}}), 109);
    EXPECT_EQ(vrnDeleteObj(handle, VRN_DELETE_BACKUP, backup), 0);
    EXPECT_EQ(vrnDeleteObj(handle, VRN_DELETE_ARCHIVE, archive), 0);
    ASSERT_EQ(client.commit(), 0);
    EXPECT_TRUE(backups().empty());
    ASSERT_EQ(client.query(VRN_QUERY_ARCHIVE, everyArchive, archives), 0);
    EXPECT_TRUE(archives.empty());
}

// A backup that reports success is whole; one that fails is absent, or whole if only the server's
// answer was lost. A restore that reports success is whole.
TEST_F(Store, ACutConnectionNeverPassesForSuccess) {
    const std::string data = prose(90'000);
    std::vector<std::pair<ApiObjName, int>> attempts;
    for (const ClientSetup& setup : {ClientSetup{}, kCompressing}) {
        int nth = 0;
        int code = 0;
        do {
            SCOPED_TRACE(setup.config + "verb " + std::to_string(++nth));
            ApiObjName name = objectName("/dir", "/" + std::to_string(attempts.size()));
            std::string back;
            ASSERT_EQ(client.open(setup), 0);
            relay.cutAt(nth);
            code = client.store(name, data);
            attempts.emplace_back(name, code);
            if (code == 0) code = client.restore(name, back);
            EXPECT_TRUE(code == 0 ? back == data : code == VRN_RC_CONNECTION_FAILED) << code;
        } while (relay.endCutting());
        EXPECT_EQ(code, 0);
        EXPECT_GT(nth, 20);
    }
    for (const auto& [name, stored] : attempts) {
        std::string back;
        int code = client.restore(name, back);
        EXPECT_TRUE(code == 0 ? back == data : code == VRN_RC_NONE_FOUND && stored != 0)
            << name.lowLevel;
    }
}

}  // namespace
