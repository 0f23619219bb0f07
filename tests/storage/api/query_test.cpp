// The five queries, and the file-space calls whose work they show.
#include <dlfcn.h>
#include <sys/sem.h>

#include <csignal>
#include <functional>

#include "api_test.h"
#include "support/new_process.h"
#include "support/trusted_agent.h"

namespace {

using Query = Api;
using FileSpace = Api;

std::string shown(UInt64Pair pair) { return std::to_string(uint64_t{pair.high} << 32 | pair.low); }

std::string shown(const ApiDate& date) {
    char text[40];
    TextWriter(text).format("%d-%d-%d %d:%d:%d", date.year, date.month, date.day, date.hour,
                            date.minute, date.second);
    return text;
}

// What every result for an object has.
template <typename Result>
std::string shown(const Result& result) {
    return (testing::Message() << result.name.fileSpace << '|' << result.name.highLevel << '|'
                               << result.name.lowLevel << '|' << +result.name.type << ' '
                               << result.className << ' ' << result.copyGroup << ' ' << result.owner
                               << ' ' << toHex({result.info, result.infoLength}))
        .GetString();
}

struct Response {
    std::string high = "/dir/";
    std::string low = "file";
    std::string owner = "ann";
    std::string description = "text";
    std::string information = fromHex("03 00 0002 'xy'");

    // An ArchQryResp of the file space 1 and the class 12.
    std::string verb() const {
        Image image(
            fromHex("00000000 00000001 01 00000000 00000000 00000007 0000000c 00000000"
                    "00000001 00000002 00000003 00000004 09"
                    "07cc 02 1c 0a 0b 0c  07cd 03 1d 0d 0e 0f  00000000 00 00000000"));
        const std::pair<size_t, std::string> fields[] = {
            {9, high}, {13, low}, {25, owner}, {60, description}, {65, information}};
        for (const auto& [at, field] : fields) {
            image.put16(at, image.bytes.size() - 69).put16(at + 2, field.size()).bytes += field;
        }
        return framed(kArchQryResp, image.bytes.substr(4));
    }
};

ApiArchQuery archivesLike(const ApiObjName& name, const char* description = nullptr) {
    return {VRN_RECORD_VERSION, &name, "", {0, 1, 2}, {65535, 3, 4}, {}, {65535}, description};
}

std::vector<ApiFsQueryResp> fileSpaces(const ApiClient& client, const char* pattern) {
    std::vector<ApiFsQueryResp> found;
    EXPECT_EQ(client.query(VRN_QUERY_FILE_SPACE, ApiFsQuery{VRN_RECORD_VERSION, pattern}, found),
              0);
    return found;
}

TEST_F(Query, ObjectsAreListedAsTheyWereStoredInBothCodeSets) {
    for (bool ebcdic : {false, true}) {
        server.restart({.ebcdic = ebcdic});
        ASSERT_EQ(vrnDeleteFS(handle, kFileSpace, VRN_REPOSITORY_ALL), 0);
        ASSERT_EQ(client.openFileSpace(), 0);
        StoreRequest how{VRN_SEND_BACKUP, 100, 5'000'000'000, "Ann", fromHex("00 ff"), "May [old]"};
        ASSERT_EQ(client.store(kName, "old", how), 0);
        ASSERT_EQ(client.store(kName, "new", how), 0);
        ASSERT_EQ(client.store(objectName("", "/dir", VRN_OBJECT_DIRECTORY), ""), 0);
        how.sendType = VRN_SEND_ARCHIVE;
        ASSERT_EQ(client.store(kName, "archived", how), 0);

        std::vector<ApiBackQueryResp> versions;
        ASSERT_EQ(client.listBackups(objectName("*", "/f?l*"), versions, VRN_STATE_ANY), 0);
        ASSERT_EQ(versions.size(), 2u);
        EXPECT_EQ(shown(versions[0]), "/data|/dir|/file|1 DEFAULT 101 Ann 00ff");
        EXPECT_EQ(shown(versions[0].sizeEstimate), "5000000000");
        EXPECT_EQ(versions[0].state, VRN_STATE_INACTIVE);
        EXPECT_EQ(versions[1].state, VRN_STATE_ACTIVE);
        EXPECT_GT(versions[1].stored.year, 2000);
        EXPECT_EQ(versions[1].expires.year, VRN_YEAR_LATEST);

        ApiObjName directories = objectName("", "/", VRN_OBJECT_DIRECTORY);
        std::vector<ApiActiveBackQueryResp> active;
        ASSERT_EQ(
            client.query(VRN_QUERY_ACTIVE_BACKUP, ApiActiveBackQuery{1, &directories}, active), 0);
        ASSERT_EQ(active.size(), 1u);
        EXPECT_EQ(shown(active[0]), "/data||/dir|2 ORDINARY 101  ");

        std::vector<ApiArchQueryResp> archives;
        ASSERT_EQ(client.query(VRN_QUERY_ARCHIVE, archivesLike(kName, "June*"), archives), 0);
        EXPECT_TRUE(archives.empty());
        ASSERT_EQ(client.query(VRN_QUERY_ARCHIVE, archivesLike(kName, "May*"), archives), 0);
        ASSERT_EQ(archives.size(), 1u);
        EXPECT_EQ(shown(archives[0]), "/data|/dir|/file|1 DEFAULT 201 Ann 00ff");
        EXPECT_STREQ(archives[0].description, "May [old]");
        std::string data;
        EXPECT_EQ(client.fetch(archives[0].id, data, 100, true), 0);
        EXPECT_EQ(data, "archived");
    }
}

TEST_F(Query, TheLongestNamesFit) {
    std::string high = "/" + std::string(1023, 'h');
    std::string low = "/" + std::string(255, 'l');
    StoreRequest how{.owner = std::string(64, 'o'), .info = std::string(255, 'i')};
    ASSERT_EQ(client.store(objectName(high, low), "data", how), 0);
    std::vector<ApiBackQueryResp> found;
    ASSERT_EQ(client.listBackups(objectName("*", "/*"), found), 0);
    EXPECT_EQ(shown(found.at(0)),
              "/data|" + high + "|" + low + "|1 DEFAULT 101 " + how.owner + " " + toHex(how.info));
}

TEST_F(Query, ResponsesAreDecodedAndThoseOfOtherOwnersSkipped) {
    ASSERT_EQ(client.open({.owner = "ann"}), 0);
    relay.answer(kArchQry, Response{.owner = "bob"}.verb() + Response{}.verb() + committed());
    ApiArchQuery question = archivesLike(kName);
    ASSERT_EQ(vrnBeginQuery(handle, VRN_QUERY_ARCHIVE, &question), 0);
    EXPECT_EQ(shown(question.storedFrom) + " " + shown(question.storedTo),
              "0-0-0 0:0:0 65535-0-0 0:0:0");

    ApiArchQueryResp result{VRN_RECORD_VERSION};
    ApiBuffer buffer{VRN_RECORD_VERSION, sizeof result, 0, &result};
    ASSERT_EQ(vrnGetNextQObj(handle, &buffer), VRN_RC_MORE);
    EXPECT_EQ(buffer.used, 2960u);
    EXPECT_EQ(shown(result), "/data|/dir|/file|1 LONGTERM 7 ann 7879");
    EXPECT_EQ(shown(result.id) + " " + shown(result.sizeEstimate), "4294967298 12884901892");
    EXPECT_EQ(shown(result.stored) + " " + shown(result.expires),
              "1996-2-28 10:11:12 1997-3-29 13:14:15");
    EXPECT_EQ(result.mediaClass, 9);
    for (int again = 0; again < 2; ++again) {
        EXPECT_EQ(vrnGetNextQObj(handle, &buffer), VRN_RC_FINISHED);
        EXPECT_EQ(buffer.used, 0u);
    }
}

TEST_F(Query, BadResponsesGiveTheirCodeAndWriteNothing) {
    const std::string good = Response{}.verb();
    const struct {
        std::string reply;
        int code;
    } cases[] = {
        {Response{.high = std::string(1026, '/')}.verb(), 136},
        {Response{.high = ""}.verb(), 136},
        {Response{.low = std::string(256, 'l')}.verb(), 136},
        {Response{.owner = std::string(65, 'o')}.verb(), 136},
        {Response{.description = std::string(256, 'd')}.verb(), 136},
        {Response{.information = fromHex("03 00 0101") + std::string(257, 'i')}.verb(), 136},
        {Response{.information = fromHex("03 00 0003 'xy'")}.verb(), 136},
        {Response{.information = fromHex("04 00 0000")}.verb(), 122},
        {Response{.information = fromHex("05 05 14 0000 0c ff 01") + std::string(12, '\0')}.verb(),
         122},
        {Image(good).put16(62, 1000).bytes, 136},
        {framed(kArchQryResp, good.substr(4, 60)), 136},
        {framed(kBackQryResp, good.substr(4)) + committed(), 136},
        {aborted(0), VRN_RC_ABORTED},
        {aborted(14), 14},
    };
    for (const auto& one : cases) {
        SCOPED_TRACE(&one - cases);
        relay.answer(kArchQry, one.reply);
        ApiArchQuery question = archivesLike(kName);
        ASSERT_EQ(vrnBeginQuery(handle, VRN_QUERY_ARCHIVE, &question), 0);
        ApiArchQueryResp result{VRN_RECORD_VERSION};
        ApiBuffer buffer{VRN_RECORD_VERSION, sizeof result, 0, &result};
        EXPECT_EQ(vrnGetNextQObj(handle, &buffer), one.code);
        EXPECT_EQ(shown(result), "|||0  0  ");
        ASSERT_EQ(vrnEndQuery(handle), 0);
    }
}

// The four queries that the server answers with a list, each of everything in the file space. The
// cases point into the object, which stays where it is made.
struct ListedQueries {
    ApiObjName pattern = objectName("/dir", "/*");
    ApiArchQuery archives = archivesLike(pattern);
    ApiBackQuery backups{VRN_RECORD_VERSION, &pattern, "", VRN_STATE_ACTIVE};
    ApiActiveBackQuery active{VRN_RECORD_VERSION, &pattern};
    ApiFsQuery spaces{VRN_RECORD_VERSION, "*"};
    const struct {
        Verb question;
        uint32_t type;
        void* input;
    } cases[4] = {
        {kArchQry, VRN_QUERY_ARCHIVE, &archives},
        {kBackQry, VRN_QUERY_BACKUP, &backups},
        {kBackActiveQry, VRN_QUERY_ACTIVE_BACKUP, &active},
        {kFsQry, VRN_QUERY_FILE_SPACE, &spaces},
    };
};

TEST_F(Query, AListWithAVerbOutOfPlaceIsReadToItsEnd) {
    ListedQueries queries;
    // A server that asks for a confirmation waits for the answer before it ends the list.
    relay.answer(kConfirmResp, committed());
    for (const auto& one : queries.cases) {
        for (const std::string& stray :
             {framed(kData, "x") + framed(kData, "y") + committed(), framed(kConfirm)}) {
            SCOPED_TRACE(testing::Message() << one.type << " " << toHex(stray.substr(0, 4)));
            relay.answer(one.question, stray);
            ASSERT_EQ(vrnBeginQuery(handle, one.type, one.input), 0);
            ApiArchQueryResp result{VRN_RECORD_VERSION};  // the largest record
            ApiBuffer buffer{VRN_RECORD_VERSION, sizeof result, 0, &result};
            EXPECT_EQ(vrnGetNextQObj(handle, &buffer), VRN_RC_PROTOCOL_ERROR);
            EXPECT_EQ(vrnGetNextQObj(handle, &buffer), VRN_RC_FINISHED);
            ASSERT_EQ(vrnEndQuery(handle), 0);
            relay.stopAnswering(one.question);
            relay.sent({});
            EXPECT_EQ(client.store(kName, "data"), 0);
            EXPECT_TRUE(relay.sent({kSignOn}).empty()) << "the session was out of step";
        }
    }
}

TEST_F(Query, AListWhoseConnectionIsLostWhileItIsReadOnNeverEnds) {
    ListedQueries queries;
    // The connection goes in the middle of the long verb, after the stray one before it.
    const std::string stray = framed(kData, "x") + framed(kData, std::string(20000, 'x'));
    for (const auto& one : queries.cases) {
        SCOPED_TRACE(one.type);
        ASSERT_EQ(client.openFileSpace(), 0);
        relay.answerAndCut(one.question, stray + committed());
        ASSERT_EQ(vrnBeginQuery(handle, one.type, one.input), 0);
        ApiArchQueryResp result{VRN_RECORD_VERSION};  // the largest record
        ApiBuffer buffer{VRN_RECORD_VERSION, sizeof result, 0, &result};
        EXPECT_EQ(vrnGetNextQObj(handle, &buffer), VRN_RC_CONNECTION_FAILED);
        // What was not read is not known to be empty.
        EXPECT_EQ(vrnGetNextQObj(handle, &buffer), VRN_RC_CONNECTION_FAILED);
        EXPECT_EQ(vrnEndQuery(handle), 0);
        relay.stopAnswering(one.question);
        EXPECT_EQ(vrnBeginQuery(handle, one.type, one.input), VRN_RC_UNEXPECTED);
    }
}

TEST_F(Query, BadQuestionsAndBuffersAreRefused) {
    ASSERT_EQ(client.open({.owner = "ann"}), 0);
    ApiObjName elsewhere = kName;
    ApiObjName endless = kName;
    ApiObjName typeless = objectName("/dir", "/file", 0);
    copyText(elsewhere.fileSpace, "/other");
    padText(endless.lowLevel, "/", 'x');
    std::pair<ApiBackQuery, int> cases[] = {
        {{2, &kName, "", 1}, VRN_RC_BAD_RECORD_VERSION},
        {{1, &kName, "", 3}, VRN_RC_BAD_OBJECT_STATE},
        {{1, &typeless, "", 1}, VRN_RC_BAD_OBJECT_TYPE},
        {{1, nullptr, "", 1}, VRN_RC_BAD_ARGUMENT},
        {{1, &endless, "", 1}, VRN_RC_LONG_LOW_LEVEL},
        {{1, &elsewhere, "", 1}, VRN_RC_FS_NOT_IN_TABLE},
        {{1, &kName, "bob", 1}, VRN_RC_WRONG_OWNER},
    };
    for (auto& [question, code] : cases) {
        EXPECT_EQ(vrnBeginQuery(handle, VRN_QUERY_BACKUP, &question), code);
    }
    ApiActiveBackQuery active{VRN_RECORD_VERSION, &kName};
    EXPECT_EQ(vrnBeginQuery(handle, VRN_QUERY_ACTIVE_BACKUP, &active), VRN_RC_NOT_PERMITTED);
    EXPECT_EQ(vrnBeginQuery(handle, 5, &active), VRN_RC_BAD_QUERY_TYPE);
    EXPECT_EQ(vrnBeginQuery(handle, VRN_QUERY_BACKUP, nullptr), VRN_RC_BAD_ARGUMENT);

    ASSERT_EQ(client.store(kName, "data"), 0);
    ApiBackQuery question{VRN_RECORD_VERSION, &kName, nullptr, VRN_STATE_ANY};
    ASSERT_EQ(vrnBeginQuery(handle, VRN_QUERY_BACKUP, &question), 0);
    ApiBackQueryResp result{VRN_RECORD_VERSION};
    ApiBackQueryResp unversioned{};
    std::pair<ApiBuffer, int> buffers[] = {
        {{1, 2703, 0, &result}, VRN_RC_SHORT_BUFFER}, {{0, 2704, 0, &result}, 2065},
        {{1, 2704, 0, &unversioned}, 2065},           {{1, 2704, 0, nullptr}, VRN_RC_BAD_ARGUMENT},
        {{1, 2704, 0, &result}, VRN_RC_MORE},
    };
    EXPECT_EQ(vrnGetNextQObj(handle, nullptr), VRN_RC_NO_BUFFER);
    for (auto& [buffer, code] : buffers) EXPECT_EQ(vrnGetNextQObj(handle, &buffer), code);

    // What is left unread does not disturb the next request.
    ASSERT_EQ(vrnEndQuery(handle), 0);
    EXPECT_EQ(restored(kName), "data");
}

TEST_F(Query, ClassesComeFromThePolicySet) {
    std::vector<ApiMcQueryResp> classes;
    ASSERT_EQ(client.query(VRN_QUERY_CLASS, ApiMcQuery{1, "", true}, classes), 0);
    std::string names;
    for (const ApiMcQueryResp& one : classes) {
        names += one.name + std::string(":") + one.backup.name + ":" + one.archive.name + " ";
    }
    EXPECT_EQ(names,
              "ARCHIVEONLY::ARCHIVES BACKUPONLY:BACKUPS: LONGTERM:BACKUPS:ARCHIVES "
              "ORDINARY:BACKUPS:ARCHIVES ");
    const ApiBackupGroup& group = classes.at(2).backup;
    EXPECT_EQ((std::vector<int>{group.value4030, group.value4040, group.value4050, group.value4060,
                                group.value4070, classes[2].archive.value4080}),
              (std::vector{30, 40, 50, 60, 65, 80}));
    EXPECT_STREQ(group.destination, "VAULT");

    EXPECT_EQ(client.query(VRN_QUERY_CLASS, ApiMcQuery{1, "nothing"}, classes),
              VRN_RC_UNKNOWN_CLASS);
    ApiMcQuery question{VRN_RECORD_VERSION, "backuponly", false};
    ASSERT_EQ(vrnBeginQuery(handle, VRN_QUERY_CLASS, &question), 0);
    ApiMcQueryResp result{.version = VRN_RECORD_VERSION, .archive = {"untouched"}};
    ApiBuffer buffer{VRN_RECORD_VERSION, VRN_CLASS_SUMMARY_SIZE, 0, &result};
    EXPECT_EQ(vrnGetNextQObj(handle, &buffer), VRN_RC_MORE);
    EXPECT_EQ(buffer.used, 290u);
    EXPECT_STREQ(result.description, "Backups only");
    EXPECT_STREQ(result.archive.name, "untouched");
    EXPECT_EQ(vrnGetNextQObj(handle, &buffer), VRN_RC_FINISHED);
}

TEST_F(FileSpace, IsRegisteredUpdatedAndDeletedInBothCodeSets) {
    for (bool ebcdic : {false, true}) {
        server.restart({.ebcdic = ebcdic});
        std::string longestType(VRN_MAX_FS_TYPE, 't');
        ApiFsRegistration space{1, "/Home", longestType.c_str(), {1, 2}, {3, 4}, 500, "\0\0first"};
        ASSERT_EQ(vrnRegisterFS(handle, &space), 0);
        EXPECT_EQ(Image(relay.sent({kFsAdd}).back()).get16(14), 508);
        EXPECT_EQ(vrnRegisterFS(handle, &space), VRN_RC_FS_EXISTS);
        EXPECT_TRUE(relay.sent({kFsAdd}).empty());
        ApiFsQueryResp found = fileSpaces(client, "/H*").at(0);
        EXPECT_EQ(found.name + (" " + shown(found.occupancy)), "/Home 4294967298");
        EXPECT_EQ(found.type, longestType);
        EXPECT_EQ(std::string(found.info, found.infoLength), std::string(space.info, 500));

        ApiFsUpdate update{1, "new", {0, 5}, {0, 6}, 2, "hi"};
        ASSERT_EQ(vrnUpdateFS(handle, "/Home", &update, VRN_UPDATE_CAPACITY | VRN_UPDATE_TYPE), 0);
        auto verbs = relay.sent({kFsUpd});
        ASSERT_EQ(verbs.size(), 2u);
        EXPECT_EQ(Image(verbs[0]).get16(8), 2);
        found = fileSpaces(client, "/Home").at(0);
        EXPECT_EQ(found.type + shown(found.occupancy) + " " + shown(found.capacity),
                  "new4294967298 6");
        ASSERT_EQ(vrnUpdateFS(handle, "/Home", &update, VRN_UPDATE_INFO | VRN_UPDATE_OCCUPANCY), 0);
        found = fileSpaces(client, "/Home").at(0);
        EXPECT_EQ(std::string(found.info, found.infoLength) + shown(found.occupancy), "hi5");

        ASSERT_EQ(vrnDeleteFS(handle, "/Home", VRN_REPOSITORY_ALL), 0);
        EXPECT_EQ(vrnDeleteFS(handle, "/Home", VRN_REPOSITORY_ALL), VRN_RC_FS_UNKNOWN);
        EXPECT_EQ(vrnUpdateFS(handle, "/Home", &update, 0), VRN_RC_FS_UNREGISTERED);
        EXPECT_EQ(fileSpaces(client, "*").size(), 1u);
    }
}

TEST_F(FileSpace, BadRequestsAreRefused) {
    const std::string tooLong = "/" + std::string(1024, 'n');
    const std::pair<ApiFsRegistration, int> cases[] = {
        {{2, "/a", "t"}, VRN_RC_BAD_RECORD_VERSION},
        {{1, nullptr, "t"}, VRN_RC_BAD_ARGUMENT},
        {{1, "", "t"}, VRN_RC_EMPTY_FS_NAME},
        {{1, "a", "t"}, VRN_RC_BAD_FS_NAME},
        {{1, "/d*", "t"}, VRN_RC_WILDCARD_IN_NAME},
        {{1, tooLong.c_str(), "t"}, VRN_RC_LONG_FS_NAME},
        {{1, "/a", nullptr}, VRN_RC_BAD_ARGUMENT},
        {{1, "/a", tooLong.c_str()}, VRN_RC_BAD_ARGUMENT},
        {{1, "/a", "t", {}, {}, 501}, VRN_RC_LONG_FS_INFO},
    };
    for (const auto& [space, code] : cases) EXPECT_EQ(vrnRegisterFS(handle, &space), code);
    ApiFsUpdate update{.version = VRN_RECORD_VERSION, .infoLength = 501};
    EXPECT_EQ(vrnUpdateFS(handle, kFileSpace, &update, VRN_UPDATE_INFO), VRN_RC_LONG_FS_INFO);
    EXPECT_EQ(vrnDeleteFS(handle, kFileSpace, 12), VRN_RC_BAD_REPOSITORY);
}

// Runs SQL on the server's store, as another client of the server would change it.
std::string onServer(const StoreServer& server, const std::string& sql) {
    Outcome outcome =
        run({"sqlite3", "-cmd", ".timeout 30000", server.directory() + "/store.db", sql});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    return outcome.out;
}

// Gives kFileSpace a namesake on the server whose name is `tail` longer.
void addLongNamesake(const StoreServer& server, const std::string& tail) {
    onServer(server, "INSERT INTO file_space SELECT NULL, node, CAST(name || '" + tail +
                         "' AS BLOB), type, information, drive, attributes, registered, updated, "
                         "occupancy, capacity FROM file_space WHERE CAST(name AS TEXT) = '" +
                         kFileSpace + "'");
}

// The names that a query lists, each of the cut ones as "cut".
std::vector<std::string> listedNames(const ApiClient& client) {
    const std::string cut = kFileSpace + std::string(1024 - strlen(kFileSpace), 'n');
    std::vector<std::string> listed;
    for (const ApiFsQueryResp& space : fileSpaces(client, "*")) {
        listed.emplace_back(space.name == cut ? "cut" : space.name);
    }
    return listed;
}

TEST_F(FileSpace, ANameTooLongToRegisterHereIsCutAndTakesNothingMeantForAnother) {
    addLongNamesake(server, std::string(1200, 'n'));
    ASSERT_EQ(client.openFileSpace(), 0) << client.errorLog();
    ASSERT_EQ(client.store(kName, "data"), 0);

    // Listed as the table holds it, the cut name is no file space's own.
    const std::string cut = kFileSpace + std::string(1024 - strlen(kFileSpace), 'n');
    EXPECT_EQ(listedNames(client), (std::vector<std::string>{kFileSpace, "cut"}));
    ApiObjName inCut = kName;
    copyText(inCut.fileSpace, cut);
    EXPECT_EQ(client.store(inCut, "lost"), VRN_RC_FS_UNREGISTERED);
    ApiFsUpdate update{.version = VRN_RECORD_VERSION, .type = "changed"};
    EXPECT_EQ(vrnUpdateFS(handle, cut.c_str(), &update, VRN_UPDATE_TYPE), VRN_RC_FS_UNREGISTERED);
    std::vector<ApiBackQueryResp> found;
    EXPECT_EQ(client.listBackups(inCut, found), VRN_RC_FS_NOT_IN_TABLE);

    // Registered, the cut name is a file space of its own, and the whole name goes first.
    ApiFsRegistration space{VRN_RECORD_VERSION, cut.c_str(), "t"};
    ASSERT_EQ(vrnRegisterFS(handle, &space), 0);
    EXPECT_EQ(listedNames(client), (std::vector<std::string>{kFileSpace, "cut", "cut"}));
    ASSERT_EQ(client.store(inCut, "kept"), 0);
    EXPECT_EQ(restored(inCut), "kept");
    EXPECT_EQ(onServer(server,
                       "SELECT length(f.name), f.type FROM object o JOIN file_space f "
                       "ON f.id = o.file_space ORDER BY o.id"),
              "5|test\n1024|t\n");
    ASSERT_EQ(vrnDeleteFS(handle, cut.c_str(), VRN_REPOSITORY_ALL), 0);
    EXPECT_EQ(onServer(server, "SELECT length(name) FROM file_space ORDER BY id"), "5\n1205\n");

    // Alone, the cut name deletes the file space that was cut to it.
    ASSERT_EQ(vrnDeleteFS(handle, cut.c_str(), VRN_REPOSITORY_ALL), 0);
    EXPECT_EQ(listedNames(client), (std::vector<std::string>{kFileSpace}));
    EXPECT_EQ(restored(kName), "data");
}

TEST_F(FileSpace, ANameWithANulInsideIsNotTheNameBeforeIt) {
    onServer(server, "UPDATE file_space SET name = CAST(name || x'0078' AS BLOB)");
    ASSERT_EQ(client.openFileSpace(), 0) << client.errorLog();
    ASSERT_EQ(client.store(kName, "data"), 0);
    EXPECT_EQ(onServer(server,
                       "SELECT lower(hex(f.name)) FROM object o JOIN file_space f "
                       "ON f.id = o.file_space"),
              toHex(kFileSpace) + "\n");
}

TEST_F(FileSpace, ACutNameThatTwoHaveDeletesNeither) {
    addLongNamesake(server, std::string(1100, 'n'));
    addLongNamesake(server, std::string(1100, 'n') + "m");
    ASSERT_EQ(client.openFileSpace(), 0) << client.errorLog();
    const std::string cut = kFileSpace + std::string(1024 - strlen(kFileSpace), 'n');
    EXPECT_EQ(vrnDeleteFS(handle, cut.c_str(), VRN_REPOSITORY_ALL), VRN_RC_FS_NAME_AMBIGUOUS);
    EXPECT_EQ(listedNames(client), (std::vector<std::string>{kFileSpace, "cut", "cut"}));
    EXPECT_EQ(vrnDeleteFS(handle, kFileSpace, VRN_REPOSITORY_ALL), 0);
    EXPECT_EQ(listedNames(client), (std::vector<std::string>{"cut", "cut"}));
}

TEST_F(FileSpace, AListWithAVerbOutOfPlaceIsReadToItsEnd) {
    relay.answer(kConfirmResp, committed());
    // A registration reads three lists: the table, the server's word on the name, the new entry.
    int registered = 0;
    for (int passed : {0, 1, 2}) {
        for (const std::string& stray : {framed(kData, "x") + committed(), framed(kConfirm)}) {
            SCOPED_TRACE(testing::Message() << passed << " " << toHex(stray.substr(0, 4)));
            relay.answer(kFsQry, stray, passed);
            const std::string name = "/new" + std::to_string(++registered);
            ApiFsRegistration space{VRN_RECORD_VERSION, name.c_str(), "t"};
            EXPECT_EQ(vrnRegisterFS(handle, &space), VRN_RC_PROTOCOL_ERROR);
            relay.stopAnswering(kFsQry);
            relay.sent({});
            EXPECT_EQ(client.store(kName, "data"), 0);
            EXPECT_EQ(restored(kName), "data");
            EXPECT_TRUE(relay.sent({kSignOn}).empty()) << "the session was out of step";
        }
    }
}

// A server's response for a file space of this name and number.
std::string fsResponse(const std::string& name, uint32_t number) {
    Image image(53);
    image.put16(6, name.size()).put32(8, number).put16(12, name.size()).put16(14, 1).put8(20, '/');
    image.bytes += name + "t";
    return framed(kFsQryResp, image.bytes.substr(4));
}

TEST_F(FileSpace, AConnectionLostWhileAListIsReadToItsEndIsTheResult) {
    // The connection goes in the middle of the long verb, after the stray one before it.
    const std::string stray = framed(kData, "x") + framed(kData, std::string(20000, 'x'));
    const std::string first = fsResponse("/new", 7);
    const struct {
        const char* where;
        Verb answered;
        int passed;
        std::string reply;
    } cases[] = {
        {"the server's word on the name, none of it", kFsQry, 1, stray},
        {"the server's word on the name", kFsQry, 1, first + stray},
        {"the new entry, one too many", kFsQry, 2, first + fsResponse("/new", 8) + stray},
        {"the new entry, then a stray verb", kFsQry, 2, first + stray},
        {"the vote on the registration", kEndTxn, 0, stray},
    };
    for (const auto& one : cases) {
        SCOPED_TRACE(one.where);
        ASSERT_EQ(client.openFileSpace(), 0);
        relay.answerAndCut(one.answered, one.reply + committed(), one.passed);
        const std::string name = "/new" + std::to_string(&one - cases);  // each its own
        ApiFsRegistration space{VRN_RECORD_VERSION, name.c_str(), "t"};
        EXPECT_EQ(vrnRegisterFS(handle, &space), VRN_RC_CONNECTION_FAILED);
        relay.stopAnswering(one.answered);
    }

    // The vote behind a stray verb goes with the connection: whether the object was kept is
    // open, which only a lost connection says.
    ASSERT_EQ(client.openFileSpace(), 0);
    ASSERT_EQ(vrnBeginTxn(handle), 0);
    ASSERT_EQ(client.sendObject(kName, "data"), 0);
    relay.answerAndCut(kEndTxn, stray + committed());
    EXPECT_EQ(client.commit(), VRN_RC_CONNECTION_FAILED);
}

TEST_F(FileSpace, AResponseThatDoesNotFitHidesNoOther) {
    ApiFsRegistration other{VRN_RECORD_VERSION, "/other", "t"};
    ASSERT_EQ(vrnRegisterFS(handle, &other), 0);
    onServer(server, std::string("UPDATE file_space SET information = zeroblob(509) WHERE "
                                 "CAST(name AS TEXT) = '") +
                         kFileSpace + "'");
    ApiFsQuery question{VRN_RECORD_VERSION, "*"};
    ASSERT_EQ(vrnBeginQuery(handle, VRN_QUERY_FILE_SPACE, &question), 0);
    ApiFsQueryResp result{VRN_RECORD_VERSION};
    ApiBuffer buffer{VRN_RECORD_VERSION, sizeof result, 0, &result};
    EXPECT_EQ(vrnGetNextQObj(handle, &buffer), VRN_RC_PROTOCOL_ERROR);
    EXPECT_EQ(vrnGetNextQObj(handle, &buffer), VRN_RC_MORE);
    EXPECT_STREQ(result.name, "/other");
    EXPECT_EQ(vrnGetNextQObj(handle, &buffer), VRN_RC_FINISHED);
    ASSERT_EQ(vrnEndQuery(handle), 0);
}

TEST_F(FileSpace, ADeletedFileSpaceTakesNoObjectWhenTheListAfterwardsFails) {
    ApiFsRegistration other{VRN_RECORD_VERSION, "/other", "t"};
    ASSERT_EQ(vrnRegisterFS(handle, &other), 0);
    ApiObjName kept = kName;
    copyText(kept.fileSpace, "/other");

    // Sent into a file space that is gone, the object would make the server abort the whole
    // transaction. Deleting one repository's objects leaves the file space registered.
    const std::pair<uint8_t, int> cases[] = {
        {VRN_REPOSITORY_BACKUP, VRN_RC_OK},
        {VRN_REPOSITORY_ARCHIVE, VRN_RC_OK},
        {VRN_REPOSITORY_ALL, VRN_RC_FS_UNREGISTERED},
    };
    for (const auto& [repository, stored] : cases) {
        SCOPED_TRACE(+repository);
        relay.answer(kFsQry, framed(kData, "x") + committed());
        EXPECT_EQ(vrnDeleteFS(handle, kFileSpace, repository), VRN_RC_PROTOCOL_ERROR);
        relay.stopAnswering(kFsQry);
        EXPECT_EQ(client.store(kName, "data"), stored);
        EXPECT_EQ(client.store(kept, "data"), 0);
    }
}

TEST_F(FileSpace, AChangeWhoseVoteComesBehindAStrayVerbIsTakenAsMade) {
    ApiFsRegistration other{VRN_RECORD_VERSION, "/other", "t"};
    ASSERT_EQ(vrnRegisterFS(handle, &other), 0);
    ApiFsRegistration fresh{VRN_RECORD_VERSION, "/fresh", "t"};
    // Whether the server has made the change is open to the library, but it has.
    const struct {
        const char* what;
        std::function<int()> change;
        const char* space;
        int stored;
    } cases[] = {
        {"registered", [&] { return vrnRegisterFS(handle, &fresh); }, "/fresh", VRN_RC_OK},
        {"backups deleted", [&] { return vrnDeleteFS(handle, "/other", VRN_REPOSITORY_BACKUP); },
         "/other", VRN_RC_OK},
        {"deleted", [&] { return vrnDeleteFS(handle, "/other", VRN_REPOSITORY_ALL); }, "/other",
         VRN_RC_FS_UNREGISTERED},
    };
    for (const auto& one : cases) {
        SCOPED_TRACE(one.what);
        relay.precede(kEndTxn, framed(kData, "x"));
        EXPECT_EQ(one.change(), VRN_RC_PROTOCOL_ERROR);
        relay.stopAnswering(kEndTxn);
        ApiObjName name = kName;
        copyText(name.fileSpace, one.space);
        EXPECT_EQ(client.store(name, "data"), one.stored);
        EXPECT_EQ(client.store(kName, "data"), 0);
    }
}

TEST_F(FileSpace, AConnectionLostWhileTheTableIsReadAfterAnOpenOutcomeIsTheResult) {
    ApiFsRegistration other{VRN_RECORD_VERSION, "/other", "t"};
    ASSERT_EQ(vrnRegisterFS(handle, &other), 0);
    ApiFsRegistration fresh{VRN_RECORD_VERSION, "/fresh", "t"};
    // The vote comes behind a stray verb, and the table is the list after `passed` others.
    const struct {
        const char* what;
        int passed;
        std::function<int()> change;
    } cases[] = {
        {"registered", 2, [&] { return vrnRegisterFS(handle, &fresh); }},
        {"deleted", 0, [&] { return vrnDeleteFS(handle, "/other", VRN_REPOSITORY_ALL); }},
    };
    for (const auto& one : cases) {
        SCOPED_TRACE(one.what);
        ASSERT_EQ(client.openFileSpace(), 0);
        relay.precede(kEndTxn, framed(kData, "x"));
        relay.answerAndCut(kFsQry, framed(kData, std::string(20000, 'x')), one.passed);
        EXPECT_EQ(one.change(), VRN_RC_CONNECTION_FAILED);
        relay.stopAnswering(kEndTxn);
        relay.stopAnswering(kFsQry);
        EXPECT_EQ(vrnBeginTxn(handle), VRN_RC_UNEXPECTED);
    }
}

// Counts down the library's waits for the trusted agent; at 0 the agent is killed.
int waitsUntilAgentKilled = -1;
bool agentKilled = false;

TEST(FileSpaceThroughTheAgent, OneWhoseDeletionWentWithTheAgentTakesNoObject) {
    // The agent needs root, or a user namespace, which would stay for the rest of the program.
    if (Process([] { return becomeRoot() ? 0 : 1; }).wait() != 0) GTEST_SKIP() << kNeedsRoot;
    if (!inNewProcess()) return;
    require(becomeRoot(), "root");
    StoreServer server;
    ApiClient client(server.port());
    installAgent(client.home);
    const ClientSetup generate = {.stanza = "PASSWORDACCESS GENERATE\n"};
    ApiFsRegistration doomed{VRN_RECORD_VERSION, "/doomed", "t"};
    ApiObjName name = objectName("/dir", "/file");
    copyText(name.fileSpace, doomed.name);
    int nth = 0;
    do {
        SCOPED_TRACE(nth);
        ASSERT_EQ(client.openFileSpace(generate), 0);
        int registered = vrnRegisterFS(client.handle, &doomed);
        ASSERT_TRUE(registered == VRN_RC_OK || registered == VRN_RC_FS_EXISTS) << registered;
        agentKilled = false;
        waitsUntilAgentKilled = nth++;
        int deleted = vrnDeleteFS(client.handle, doomed.name, VRN_REPOSITORY_ALL);
        waitsUntilAgentKilled = -1;
        // The transaction signs on again. An object for a file space that the server has deleted
        // would make it abort the whole.
        int stored = client.store(name, "data");
        EXPECT_TRUE(stored == VRN_RC_OK || stored == VRN_RC_FS_UNREGISTERED)
            << deleted << " " << stored;
        registered = vrnRegisterFS(client.handle, &doomed);
        EXPECT_TRUE(registered == VRN_RC_OK || registered == VRN_RC_FS_EXISTS) << registered;
        EXPECT_EQ(client.store(name, "data"), 0);
    } while (agentKilled);
    EXPECT_GT(nth, 3);
}

TEST_F(FileSpace, OthersThanRootDeleteOnlyUnderANodeNameOfTheirOwn) {
    pretendedUser = 1000;
    const std::pair<ClientSetup, int> cases[] = {
        {{}, VRN_RC_NOT_PERMITTED},
        {{.userOptions = "nodename testnode\nvirtualrootuser no\n"}, VRN_RC_NOT_PERMITTED},
        {{.userOptions = "nodename other\n", .node = "testnode"}, VRN_RC_NOT_PERMITTED},
        {{.userOptions = "nodename testnode\n"}, VRN_RC_OK},
    };
    for (const auto& [setup, code] : cases) {
        ASSERT_EQ(client.open(setup), 0);
        EXPECT_EQ(vrnDeleteFS(handle, kFileSpace, VRN_REPOSITORY_BACKUP), code);
    }
}

}  // namespace

// Stands between the library and the C library's function.
extern "C" int semtimedop(int id, sembuf* operations, size_t count, const timespec* limit) {
    if (waitsUntilAgentKilled >= 0 && waitsUntilAgentKilled-- == 0) {
        std::optional<AgentTraces> agent = findAgent(getpid());
        agentKilled = agent && agent->agentPid > 0 && kill(agent->agentPid, SIGKILL) == 0;
    }
    static auto* real = reinterpret_cast<decltype(&semtimedop)>(dlsym(RTLD_NEXT, "semtimedop"));
    return real(id, operations, count, limit);
}
