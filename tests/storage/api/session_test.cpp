// Signing on and off, the options, the call order, the texts of the codes, and the library as a
// whole.
#include <csignal>
#include <set>
#include <sstream>

#include "api_test.h"
#include "common/scope_guard.h"
#include "support/new_process.h"

// Takes the place of the C library's, so that root and other users can both be tested by either.
extern "C" uid_t getuid() noexcept { return pretendedUser; }

namespace {

using Session = Api;

// The policy query and its response, which a test may answer in the server's place.
constexpr auto kPsQry = static_cast<Verb>(160);
constexpr auto kPsQryResp = static_cast<Verb>(161);

// Handle 0 will do, so a text can be asked for without a session. The array must have
// VRN_MESSAGE_SIZE bytes, as the call is not told its size.
std::string messageFor(int16_t code) {
    char message[VRN_MESSAGE_SIZE];
    vrnRCMsg(0, code, message);
    return message;
}

TEST_F(Session, ReportsServerSettingsAndPolicy) {
    server.restart({.ebcdic = true, .maxObjects = 77});
    ASSERT_EQ(
        client.open({.config = "*\n", .optionString = "-not", .node = "testNode", .owner = "ann"}),
        0);
    ApiSessionReport report{VRN_RECORD_VERSION};
    ASSERT_EQ(vrnQuerySessInfo(handle, &report), 0);
    std::ostringstream shown;
    // All the fields go into one string, so a single comparison shows what differs. The unary plus
    // prints one-byte numbers as numbers and not as characters. The node comes back in upper case,
    // while the owner stays as it was given.
    shown << report.serverAddress << ' ' << report.serverText << ' ' << report.serverVersion
          << report.serverRelease << report.serverLevel << report.serverSubLevel << ' '
          << report.platform << fieldText(report.separators) << +report.compression << ' '
          << report.maxTxnObjects << ' ' << report.node << ' ' << report.owner << ' '
          << +report.noTrace << ' ' << report.policyDomain << ' ' << report.policySet << ' '
          << report.policyActivated.year << ' ' << report.defaultClass << ' '
          << report.policyValue2070 << report.policyValue2080;
    EXPECT_EQ(shown.str(),
              "127.0.0.1 SQLite store 2110 MORAVXT//3 77 TESTNODE ann 1 EVERYONE CURRENT 2000 "
              "ORDINARY 78");
    EXPECT_EQ(report.serverPort, relay.port());
    EXPECT_EQ(report.configFile, client.home.path("config"));
    EXPECT_EQ(vrnQuerySessInfo(handle, nullptr), VRN_RC_BAD_ARGUMENT);

    // A set without the two values that only the server interprets reports them as 0. Its texts
    // are in the code set of this server, EBCDIC.
    auto item = [](uint16_t type, const std::string& data) {
        // The length counts the item's own 4 bytes: item(2040, "c1") gives 0005 07f8 c1. The
        // result is hex again, so that items can be nested.
        return toHex(Image().put16(0, 4 + fromHex(data).size()).put16(2, type).bytes) + data;
    };
    // 2070 and 2080 are the items left out. 0xc1 is "A" in EBCDIC, which the default class has to
    // show.
    std::string items =
        item(2040, "c1") + item(2050, "00000001") + item(2060, "00000002") +
        item(3000, item(3010, "c1") + item(3020, "00000001") + item(4000, item(4020, "0000000b")));
    std::string set =
        toHex(Image().put16(0, 1).put16(2, fromHex(items).size()).bytes) + "ee" + items;
    relay.answer(kPsQry, framed(kPsQryResp, fromHex(set)) + committed());
    ASSERT_EQ(client.open(), 0);
    ApiSessionReport bare = report;  // over the last values, which must not stay
    ASSERT_EQ(vrnQuerySessInfo(handle, &bare), 0);
    EXPECT_STREQ(bare.defaultClass, "A");
    EXPECT_EQ(bare.policyValue2070, 0);
    EXPECT_EQ(bare.policyValue2080, 0);

    ApiVersion version{};
    vrnQueryApiVersion(&version);
    EXPECT_EQ(version.version * 100 + version.release * 10 + version.level, 211);
}

TEST_F(Session, AFailedInitGivesItsCodeAndLeavesNoHandle) {
    // Writes a pattern file and gives the config line that names it. The same mistake has another
    // code in there: "include /a[" is a bad option value in the config, but an unfinished pattern
    // in a pattern file.
    auto patterns = [&](const std::string& name, const char* text) {
        return "inclexcl " + client.home.write(name, text) + "\n";
    };
    // Limits are tried from both sides. A password of 64 bytes gets as far as being refused as
    // wrong, one of 65 is too long. 4294967297 is 2^32 + 1, which would pass as 1 if it were cut
    // to 32 bits, and -2147483649 is one below the smallest 32-bit number. The row with 253 dashes
    // shows that what stands behind the first 254 characters of a line is not covered by the
    // asterisk at its start.
    const struct {
        ClientSetup setup;
        int code;
    } cases[] = {
        {{.password = std::string(65, 'p')}, VRN_RC_LONG_PASSWORD},
        {{.password = std::string(64, 'p')}, VRN_RC_AUTHENTICATION_REFUSED},
        {{}, VRN_RC_OK},
        {{.password = ""}, VRN_RC_AUTHENTICATION_REFUSED},  // the last password is forgotten
        {{.node = "stranger"}, 53},
        {{.node = std::string(65, 'n')}, VRN_RC_BAD_ARGUMENT},
        {{.owner = std::string(65, 'o')}, VRN_RC_BAD_ARGUMENT},
        {{.stanza = "passwordaccess generate\n", .owner = "ann"}, VRN_RC_OWNER_WITH_AGENT},
        {{.stanza = "passwordaccess generate\n", .node = "other"}, VRN_RC_NODE_WITH_AGENT},
        {{.stanza = "passwordaccess generate\n"}, VRN_RC_AGENT_MISSING},
        {{.stanza = "commmethod netbios\n"}, VRN_RC_NO_SUCH_METHOD},
        {{.stanza = "tcpport 1\n"}, VRN_RC_BAD_OPTION_VALUE},
        {{.userOptions = "nonsense\n"}, VRN_RC_UNKNOWN_KEYWORD},
        {{.userOptions = "servername other\n"}, VRN_RC_NO_SERVER_STANZA},
        {{.userOptions = "endtxnwait -1\n"}, VRN_RC_OK},
        {{.userOptions = "endtxnwait -2147483649\n"}, VRN_RC_BAD_OPTION_VALUE},
        {{.userOptions = "\nendtxnwait 4294967297\n"}, VRN_RC_BAD_OPTION_VALUE},
        {{.config = "comp maybe\n"}, VRN_RC_BAD_OPTION_VALUE},
        {{.config = "include /a[\n"}, VRN_RC_BAD_OPTION_VALUE},
        {{.config = "*" + std::string(253, '-') + "nonsense\n"}, VRN_RC_UNKNOWN_KEYWORD},
        {{.config = "dirmc nothing\n"}, VRN_RC_UNKNOWN_DIRECTORY_CLASS},
        {{.config = "inclexcl /no/such/file\n"}, VRN_RC_NO_PATTERN_FILE},
        {{.config = "inclexcl /\n"}, VRN_RC_NO_PATTERN_FILE},
        {{.config = patterns("bracket", "include /a[\n")}, VRN_RC_UNFINISHED_PATTERN},
        {{.config = patterns("dots", "exclude /a/...b\n")}, VRN_RC_DOTS_NEED_SLASH_AFTER},
        {{.config = patterns("quote", "exclude '/a\n")}, VRN_RC_BAD_QUOTE},
        {{.optionString = "  -vekpine\t+tapep='no  really' -servername=test "}, VRN_RC_OK},
        {{.optionString = "-vekpine -servername=\"other\""}, VRN_RC_NO_SERVER_STANZA},
        {{.optionString = "-vekpin"}, VRN_RC_BAD_OPTION_VALUE},
        {{.optionString = "-no"}, VRN_RC_BAD_OPTION_VALUE},
        {{.optionString = "-clientuse=" + std::string(5000, 'x')}, VRN_RC_BAD_OPTION_VALUE},
        {{.optionString = "-tapeprompt='no"}, VRN_RC_BAD_QUOTE},
    };
    for (const auto& one : cases) {
        SCOPED_TRACE(&one - cases);
        EXPECT_EQ(client.open(one.setup), one.code);
        EXPECT_EQ(client.close(), one.code == VRN_RC_OK ? VRN_RC_OK : VRN_RC_UNKNOWN_HANDLE);
    }
    EXPECT_TRUE(contains(client.errorLog(), "/config', line 1: comp maybe\n")) << client.errorLog();
    EXPECT_TRUE(contains(client.errorLog(),
                         "'4294967297' is not known, not valid or not allowed in '" +
                             client.home.path("vrn.opt") + "', line 2: endtxnwait 4294967297\n"));

    ApiVersion version{};
    auto init = [&](const char* config) {
        return vrnInit(&client.handle, &version, nullptr, nullptr, nullptr, nullptr, config,
                       nullptr);
    };
    EXPECT_EQ(init("/no/such/file"), VRN_RC_NO_CONFIG_FILE);
    // The files go one after the other. Once both are missing, the last call reports the user
    // options, although the system options are gone too.
    unlink(client.home.path("vrn.sys").c_str());
    EXPECT_EQ(init(nullptr), VRN_RC_NO_SYSTEM_OPTIONS);
    unlink(client.home.path("vrn.opt").c_str());
    EXPECT_EQ(init(nullptr), VRN_RC_NO_USER_OPTIONS);
}

TEST_F(Session, CallsKeepTheirOrder) {
    ASSERT_EQ(client.store(kName, "data"), 0);
    UInt64Pair id = backups().at(0).id;
    ApiGetList list{VRN_RECORD_VERSION, 1, &id};
    ApiMcQuery classes{VRN_RECORD_VERSION, ""};
    ApiMcBinding binding{VRN_RECORD_VERSION};
    ApiObjAttributes attributes{VRN_RECORD_VERSION};
    ApiMcQueryResp room{VRN_RECORD_VERSION};
    ApiBuffer buffer{VRN_RECORD_VERSION, sizeof room, 0, &room};
    ApiFsRegistration unnamed{VRN_RECORD_VERSION, ""};
    ApiFsUpdate update{VRN_RECORD_VERSION};
    ApiSessionReport report{VRN_RECORD_VERSION};
    // Each call with arguments that an allowed call either carries out or refuses for a reason
    // of its own, after the call order has let it through.
    const std::map<char, std::function<int()>> calls = {
        {'T', [&] { return vrnBeginTxn(handle); }},
        {'t', [&] { return client.commit(); }},
        {'B', [&] { return vrnBindMC(handle, &kName, VRN_SEND_BACKUP, &binding); }},
        {'S', [&] { return vrnSendObj(handle, 0, nullptr, &kName, &attributes, nullptr); }},
        {'D', [&] { return vrnSendData(handle, nullptr); }},
        {'s', [&] { return vrnEndSendObj(handle); }},
        {'X', [&] { return vrnDeleteObj(handle, 2, {}); }},
        {'Q', [&] { return vrnBeginQuery(handle, VRN_QUERY_CLASS, &classes); }},
        {'N', [&] { return vrnGetNextQObj(handle, nullptr); }},
        {'q', [&] { return vrnEndQuery(handle); }},
        {'G', [&] { return vrnBeginGetData(handle, 0, 0, &list); }},
        {'O', [&] { return vrnGetObj(handle, &id, nullptr); }},
        {'R', [&] { return vrnGetData(handle, &buffer); }},
        {'o', [&] { return vrnEndGetObj(handle); }},
        {'g', [&] { return vrnEndGetData(handle); }},
        {'F', [&] { return vrnRegisterFS(handle, &unnamed); }},
        {'P', [&] { return vrnChangePW(handle, "", ""); }},
        {'E', [&] { return vrnDeleteFS(handle, "/none", VRN_REPOSITORY_BACKUP); }},
        {'U', [&] { return vrnUpdateFS(handle, "/none", &update, VRN_UPDATE_INFO); }},
    };
    // Opens a new session and brings it into a state by the letters of `before`. MORE and FINISHED
    // count as success, for they are the normal results of reading. An ASSERT that fails in here
    // leaves the lambda and not the test.
    auto reach = [&](const std::string& before) {
        ASSERT_EQ(client.open(), 0);
        for (char call : before) {
            int code = calls.at(call)();
            ASSERT_TRUE(code == 0 || code == VRN_RC_MORE || code == VRN_RC_FINISHED) << code;
        }
    };
    // Every call that a state allows, with the result it gives there. Every other call is refused
    // with 2041 and changes nothing; the session report and the end of the session are allowed in
    // every state.
    const std::map<char, int> kIdle = {{'T', 0},    {'B', 0},    {'Q', 0},    {'G', 0},
                                       {'F', 2027}, {'P', 2031}, {'E', 2060}, {'U', 2061}};
    // The states come in pairs, without and with a binding: 9 and 10 idle, 11 and 12 in a
    // transaction, 6 and 7 in a query, 2 and 3 between objects, 4 and 5 inside one. State 8,
    // sending an object, is reached through a binding and has no partner. 'S' is allowed in 12 but
    // not in 11.
    const std::map<int, std::map<char, int>> kAllowed = {
        {9, kIdle},
        {10, kIdle},
        {11, {{'t', 0}, {'B', 0}, {'X', 2023}}},
        {12, {{'t', 0}, {'B', 0}, {'S', 0}, {'X', 2023}}},
        {8, {{'D', 0}, {'s', 0}, {'t', 0}}},
        {6, {{'N', 2001}, {'q', 0}}},
        {7, {{'N', 2001}, {'q', 0}}},
        {2, {{'O', 2200}, {'g', 0}}},
        {3, {{'O', 2200}, {'g', 0}}},
        {4, {{'R', 121}, {'o', 0}, {'g', 0}}},
        {5, {{'R', 121}, {'o', 0}, {'g', 0}}},
    };
    // A state, the calls that take a new session there, and the results in it that those calls
    // change. Between them the rows take every step from state to state that the calls above
    // take; a bound state shows by the vrnSendObj that it lets through after vrnBeginTxn.
    const std::map<char, int> kObjectRead = {{'O', 121}};
    const struct {
        int state;
        std::string before;
        std::map<char, int> otherwise;
    } kReached[] = {
        // clang-format off
        {9, ""},       {10, "B"},      {10, "BB"},    {10, "TBSt"},
        {11, "T"},     {11, "TtT"},    {11, "QqT"},   {11, "GgT"},   {11, "GOgT"},  {11, "GOogT"},
        {12, "TB"},    {12, "BT"},     {12, "BBT"},   {12, "TBB"},   {12, "TBtT"},  {12, "TBSDs"},
        {12, "TBStT"}, {12, "BQqT"},   {12, "BGgT"},  {12, "BGOgT"}, {12, "BGOogT"},
        {8, "TBS"},    {8, "TBSD"},
        {6, "Q"},      {7, "BQ"},
        {2, "G"},      {2, "GOo", kObjectRead},
        {3, "BG"},     {3, "BGOo", kObjectRead},
        {4, "GO"},     {4, "GOR"},
        {5, "BGO"},    {5, "BGOR"},
        // clang-format on
    };
    for (const auto& [state, before, otherwise] : kReached) {
        SCOPED_TRACE(testing::Message() << "state " << state << " after \"" << before << '"');
        const std::map<char, int>& allowed = kAllowed.at(state);
        reach(before);
        // One session serves for all the refused calls, since a refusal must not move the state.
        // If one did, a later call in the row could get another code than VRN_RC_OUT_OF_ORDER.
        for (const auto& [letter, call] : calls) {
            if (allowed.contains(letter)) continue;
            EXPECT_EQ(call(), VRN_RC_OUT_OF_ORDER) << letter;
        }
        EXPECT_EQ(vrnQuerySessInfo(handle, &report), 0);
        EXPECT_EQ(client.close(), 0);
        for (const auto& [letter, call] : calls) {
            EXPECT_EQ(call(), VRN_RC_UNKNOWN_HANDLE) << letter;
        }
        EXPECT_EQ(client.close(), VRN_RC_UNKNOWN_HANDLE);

        // An allowed call can change the state, so each gets a session of its own. The pair is a
        // copy, so the override does not touch kAllowed. After "GOo", for example, 'O' gives 121
        // and not 2200, because the list's single object has been taken.
        for (auto [letter, code] : allowed) {
            if (otherwise.contains(letter)) code = otherwise.at(letter);
            reach(before);
            EXPECT_EQ(calls.at(letter)(), code) << letter;
            EXPECT_EQ(client.close(), 0);
        }
    }

    ASSERT_EQ(client.open(), 0);
    uint32_t second = 0;
    ApiVersion version{};
    // A second vrnInit is refused while a session is open. Neither it nor the wrong handle may
    // disturb the first session, as the store afterwards shows.
    EXPECT_EQ(vrnInit(&second, &version, "", "", "", "", "", ""), VRN_RC_OUT_OF_ORDER);
    EXPECT_EQ(vrnBeginTxn(handle + 1), VRN_RC_UNKNOWN_HANDLE);
    EXPECT_EQ(client.store(kName, "data"), 0);
}

TEST_F(Session, ALostConnectionIsMadeAgainWhileTheServerAnswers) {
    ASSERT_EQ(client.open({.owner = "ann"}), 0);
    // The restart drops the connection, so the store has to connect and sign on anew, and the
    // owner must come along from the first sign-on.
    server.restart();
    EXPECT_EQ(client.store(kName, "data"), 0);
    EXPECT_STREQ(backups().at(0).owner, "ann");

    // A sign-on that fails leaves the session closed, and the next call tries again.
    server.kill();
    EXPECT_EQ(vrnBeginTxn(handle), VRN_RC_CONNECTION_FAILED);
    EXPECT_EQ(vrnBeginTxn(handle), VRN_RC_CONNECTION_FAILED);
    server.restart();
    EXPECT_EQ(client.store(kName, "again"), 0);
    EXPECT_EQ(restored(kName), "again");
    EXPECT_EQ(client.close(), 0);
}

TEST_F(Session, AConnectionCutDuringInitLeavesNoHandle) {
    // Cuts one verb later each time, until an init is over before the n-th verb. endCutting() then
    // also disarms the cut, which would otherwise hit the store after the loop.
    for (int nth = 1;; ++nth) {
        relay.cutAt(nth);
        int code = client.open();
        if (!relay.endCutting()) break;
        if (code == VRN_RC_OK) continue;  // what was cut was the last session's SignOff
        EXPECT_EQ(code, VRN_RC_CONNECTION_FAILED) << nth;
        EXPECT_EQ(client.close(), VRN_RC_UNKNOWN_HANDLE);
    }
    EXPECT_EQ(client.store(kName, "data"), 0);
}

TEST_F(Session, ThePasswordChangesAndTheSessionGoesOn) {
    const char* old = StoreServer::kPassword;
    EXPECT_EQ(vrnChangePW(handle, nullptr, "new"), VRN_RC_NO_OLD_PASSWORD);
    EXPECT_EQ(vrnChangePW(handle, old, ""), VRN_RC_NO_NEW_PASSWORD);
    EXPECT_EQ(vrnChangePW(handle, old, std::string(65, 'p').c_str()), VRN_RC_LONG_PASSWORD);
    // The getuid() above answers with this, so the library takes the process for a user other than
    // root until it is set back.
    pretendedUser = 1000;
    EXPECT_EQ(vrnChangePW(handle, old, "new"), VRN_RC_NOT_PERMITTED);
    pretendedUser = 0;
    EXPECT_EQ(vrnChangePW(handle, "wrong", "new"), 4);

    // The second change gives the first one's new password as the old one, so the server must have
    // adopted it. After the restart the library signs on by itself and has to use "newer" for
    // that, while an open() with the original password is refused.
    ASSERT_EQ(vrnChangePW(handle, old, "new"), 0);
    ASSERT_EQ(vrnChangePW(handle, "new", "newer"), 0);
    server.restart({.ebcdic = true});
    EXPECT_EQ(client.store(kName, "data"), 0);
    EXPECT_EQ(client.open(), VRN_RC_AUTHENTICATION_REFUSED);
    EXPECT_EQ(client.open({.password = "newer"}), 0);
}

TEST_F(Session, AnExpiredPasswordKeepsTheHandleForItsChange) {
    server.expirePassword();
    ASSERT_EQ(client.open(), VRN_RC_PASSWORD_EXPIRED);
    EXPECT_EQ(client.close(), 0);

    ASSERT_EQ(client.open({.config = "include /data/.../* longterm\n"}), VRN_RC_PASSWORD_EXPIRED);
    ApiMcBinding binding{VRN_RECORD_VERSION};
    ApiSessionReport report{VRN_RECORD_VERSION};
    EXPECT_EQ(vrnBeginTxn(handle), VRN_RC_UNEXPECTED);
    // The session has no policy set yet, so what depends on one is refused until the password has
    // been changed.
    EXPECT_EQ(vrnBindMC(handle, &kName, VRN_SEND_BACKUP, &binding), VRN_RC_NO_POLICY);
    EXPECT_EQ(vrnQuerySessInfo(handle, &report), VRN_RC_NO_POLICY);
    ASSERT_EQ(vrnChangePW(handle, StoreServer::kPassword, "new"), 0);
    EXPECT_EQ(client.store(kName, "data"), 0);
    // The include rule came with the config before the change, and must still give the object its
    // class after it.
    EXPECT_STREQ(backups().at(0).className, "LONGTERM");

    // The same number as a reason for an abort must not keep a handle that has no policy set.
    relay.answer(kFsQry, aborted(VRN_RC_PASSWORD_EXPIRED));
    EXPECT_EQ(client.open({.password = "new"}), VRN_RC_PASSWORD_EXPIRED);
    EXPECT_EQ(client.close(), VRN_RC_UNKNOWN_HANDLE);
}

TEST_F(Session, TheChildSignalIsUnblockedOnlyWhileItLasts) {
    auto isBlocked = [] {
        sigset_t mask;
        sigprocmask(SIG_BLOCK, nullptr, &mask);
        return sigismember(&mask, SIGCHLD) == 1;
    };
    client.close();
    sigset_t child, before;
    sigemptyset(&child);
    sigaddset(&child, SIGCHLD);
    sigprocmask(SIG_BLOCK, &child, &before);
    // Runs also when an ASSERT leaves the test early, so that other tests do not inherit the
    // blocked signal.
    ScopeGuard putBack([&] { sigprocmask(SIG_SETMASK, &before, nullptr); });
    ASSERT_EQ(client.open({.optionString = "-nonsense"}), VRN_RC_BAD_OPTION_VALUE);
    EXPECT_TRUE(isBlocked());
    ASSERT_EQ(client.open(), 0);
    EXPECT_FALSE(isBlocked());
    client.close();
    EXPECT_TRUE(isBlocked());

    // A password change opens twice, and a restart once more.
    ASSERT_EQ(client.open(), 0);
    ASSERT_EQ(vrnChangePW(handle, StoreServer::kPassword, "new"), 0);
    server.restart();
    // The first call after the restart is what connects again. Despite the repeated openings a
    // single close must block the signal again; had a later opening remembered the mask as it
    // found it, already unblocked, the signal would stay unblocked.
    ASSERT_EQ(vrnBeginTxn(handle), 0);
    EXPECT_FALSE(isBlocked());
    client.close();
    EXPECT_TRUE(isBlocked());

    // What the application blocks meanwhile stays blocked.
    ASSERT_EQ(client.open({.password = "new"}), 0);
    sigset_t other;
    sigemptyset(&other);
    sigaddset(&other, SIGUSR1);
    // Closing has to add SIGCHLD to the mask as it is then. Putting back the whole mask from
    // before the session would unblock SIGUSR1.
    sigprocmask(SIG_BLOCK, &other, nullptr);
    client.close();
    EXPECT_TRUE(isBlocked());
    sigset_t mask;
    sigprocmask(SIG_BLOCK, nullptr, &mask);
    EXPECT_EQ(sigismember(&mask, SIGUSR1), 1);
}

TEST_F(Session, AFullTraceShowsTheCallsButNoPassword) {
    std::string path = client.home.path("trace");
    ASSERT_EQ(client.open({.config = "compression yes\ntraceflags all\ntracefile " + path + "\n"}),
              0);
    ASSERT_EQ(client.store(kName, prose(5000)), 0);
    EXPECT_EQ(restored(kName), prose(5000));
    ASSERT_EQ(vrnChangePW(handle, StoreServer::kPassword, "hidden-word"), 0);
    std::string trace = readFile(path);
    EXPECT_TRUE(contains(trace, "vrnSendObj: object =  /data /dir /file, sendType = Backup\n"));
    EXPECT_TRUE(contains(trace, "Asking for 1 objects of repository BACKUP"));
    // Folded to upper case, so that a password is found in whichever case it was written.
    for (char& c : trace) c = upperAscii(c);
    EXPECT_FALSE(contains(trace, "OPEN-SESAME") || contains(trace, "HIDDEN-WORD"));
    EXPECT_FALSE(contains(client.errorLog(), "QMT01")) << client.errorLog();
}

TEST_F(Session, ATraceRingStaysARingWhenTheLimitIsLifted) {
    // The option file sets a limit of 10, and the option string then lifts it with 0. The file
    // still ends at exactly 10 * 1024 = 10240 bytes, with its heading in place.
    std::string path = client.home.path("trace");
    ASSERT_EQ(client.open({.userOptions = "traceflags all\ntracefile " + path + "\ntracemax 10\n",
                           .optionString = "-tracemax=0"}),
              0);
    ASSERT_EQ(client.store(kName, prose(5000)), 0);
    EXPECT_EQ(restored(kName), prose(5000));
    std::string trace = readFile(path);
    EXPECT_TRUE(trace.starts_with("VARN trace  "));
    EXPECT_EQ(trace.size(), 10240u);
}

TEST(Messages, EveryCodeHasItsTextBeforeAnySession) {
    // The body runs in a new process, where no earlier test can have loaded the texts or opened a
    // session.
    if (!inNewProcess()) return;
    ApiClient client(0);
    {
        // Within this block the texts cannot be found, so the call writes a plain line with the
        // code and its own error, and logs a message. The calls after the block must get the real
        // texts, so the failure may not be remembered.
        ScopedEnv nowhere("VRNI_DIR", client.home.path("nowhere"));
        ScopedEnv log("VRNI_LOG", client.home.path());
        EXPECT_EQ(messageFor(5), "rc = 5, vrnRCMsg error rc = 610");
        EXPECT_TRUE(contains(client.errorLog(), "QMT0101E"));
    }
    EXPECT_EQ(vrnRCMsg(0, 0, nullptr), VRN_RC_NO_MESSAGE_BUFFER);
    // The bracket with the code is padded to nine characters: "(RC0)" gets four spaces, while
    // "(RC-1234)" fills them, so its text follows without a gap. 19 and -1234 have no text of
    // their own and share 322.
    const std::pair<int16_t, std::string> cases[] = {
        {0, "QMT0302I (RC0)    The call succeeded."},
        {121, "QMT0272I (RC121)  Finished"},
        {2302, "QMT0266E (RC2302) The transaction was aborted"},
        {-50, "QMT4017E (RC-50)  The server cannot be reached"},
        {19, "QMT0322E (RC19)   This return code"},
        {-1234, "QMT0322E (RC-1234)This return code"},
        {200, "QMT4512E (RC200)  The trusted agent does not accept"},
        {202, "QMT4514E (RC202)  The trusted agent cannot read"},
    };
    for (const auto& [code, start] : cases) {
        EXPECT_EQ(messageFor(code).substr(0, start.size()), start);
    }

    // The source of the texts lists them in the order of their codes, but for the agent's three.
    std::vector<unsigned> listed, given;
    std::istringstream source(readFile(sourcePath("messages/varn/return_codes.msg")));
    for (std::string line; std::getline(source, line);) {
        unsigned number = 0;
        // Lines that do not start with a number are passed over. 302 belongs to code 0 and 322 to
        // codes without a text, so both are left out here and in the loop below.
        if (std::istringstream(line) >> number && number != 302 && number != 322) {
            listed.push_back(number);
        }
    }
    std::set<std::string> identifiers;
    for (int16_t code = -300; code <= 2400; ++code) {
        std::string message = messageFor(code);
        // The full stop at the end shows that the text was not cut off by the size of the buffer.
        EXPECT_EQ(message.back(), '.') << message;
        identifiers.insert(message.substr(0, 8));
        unsigned number = std::stoul(message.substr(3, 4));
        if (number != 322 && code != 0 && (code < 200 || code > 202)) given.push_back(number);
    }
    EXPECT_EQ(identifiers.size(), 264u + 2);
    // The order is compared as well as the contents, so a text that no code gives, or two codes
    // whose texts are swapped, make this fail.
    EXPECT_EQ(given, listed);
}

#ifndef SANITIZED
TEST(Library, ExportsItsCallsOnlyAndNeedsOnlyTheCLibrary) {
    std::string listing =
        run({"readelf", "-W", "--dynamic", "--dyn-syms", buildPath("lib/libvrnapi.so")}).out;
    std::string header = readFile(sourcePath("storage/api/include/vrnapi.h"));
    EXPECT_TRUE(contains(listing, "[libvrnapi.so.2]"));
    int exports = 0;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        // The last word of a line is the library or the symbol. Without a space rfind() gives
        // npos, and npos + 1 is 0, so the whole line is taken.
        std::string last = line.substr(line.rfind(' ') + 1);
        if (contains(line, "(NEEDED)")) {
            EXPECT_TRUE(last == "[libc.so.6]" || last.starts_with("[ld")) << line;
        } else if (contains(line, " DEFAULT ") && !contains(line, " UND ") &&
                   !contains(line, " LOCAL ")) {
            // An exported symbol has to stand in the header with a space before it and a bracket
            // after it, so a longer name that merely contains it does not count as a match.
            EXPECT_TRUE(contains(header, " " + last + "(")) << line;
            ++exports;
        }
    }
    // The loop cannot notice a call that is missing from the library; the count does.
    EXPECT_EQ(exports, 24);
}
#endif

Outcome example(const Command& arguments) { return run(builtProgram("vrn-example", arguments)); }

TEST_F(Session, TheExampleBacksUpListsAndRestores) {
    // The example runs as a process of its own, with the options that this session was opened
    // with. The session itself is closed before that.
    ASSERT_EQ(client.open({.stanza = "compression yes\n"}), 0);
    client.close();
    ScopedEnv password("VRN_PASSWORD", StoreServer::kPassword);
    TempDir files;
    std::string text = files.write("text", prose(300'000));
    std::string packed = files.write("packed", noise(300'000));
    ASSERT_EQ(example({"backup", text, packed}).status, 0);
    for (const std::string& path : {text, packed}) {
        EXPECT_TRUE(contains(example({"list"}).out, path + "\n"));
        EXPECT_EQ(example({"restore", path, path + ".back"}).status, 0);
        EXPECT_TRUE(readFile(path + ".back") == readFile(path));
    }
    // The target exists, so the example must refuse and leave its content alone. An object that
    // was not stored and a directory as the source fail as well.
    EXPECT_EQ(example({"restore", packed, text}).status, 1);
    EXPECT_TRUE(readFile(text) == prose(300'000));
    EXPECT_EQ(example({"restore", "/never/stored", files.path("none")}).status, 1);
    EXPECT_EQ(example({"backup", files.path()}).status, 1);

    ScopedEnv wrong("VRN_PASSWORD", "wrong");
    Outcome refused = example({"list"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(contains(refused.err, "(RC137)  The authentication failed")) << refused.err;
}

TEST_F(Session, TheExampleKeepsNothingThatIsNotWhole) {
    client.close();
    ScopedEnv password("VRN_PASSWORD", StoreServer::kPassword);
    TempDir files;
    std::string path = files.write("file", "abcd");
    std::string copy = files.path("copy");
    ASSERT_EQ(example({"backup", path}).status, 0);
    // It holds more than its size says, like a file that grows while it is read.
    EXPECT_EQ(example({"backup", "/proc/version"}).status, 1);

    // A real restore reveals the object's id: the request for one object is 10 + 8 = 18 bytes
    // long, and the id is what follows the first 10. The made-up streams below have to carry it to
    // pass for the stored object.
    ASSERT_EQ(example({"restore", path, files.path("first")}).status, 0);
    const std::string id = relay.sent({kObjRtrv}).at(0).substr(10);  // after the fixed part
    const std::string begin = framed(kBeginObjData, id);
    const std::string abc = framed(kData, fromHex("00 02 02 ffffffff ffffffff 'abc'"));
    const std::string end = framed(kEndObjData, id + '\0') + committed();
    // The stored file holds four bytes. "abc" alone is therefore short even though its stream ends
    // properly, and the added "d" makes it whole.
    const struct {
        const char* what;
        std::string stream;
        bool whole = false;
    } cases[] = {
        {"missing", committed()},
        {"without data", begin + end},
        {"short", begin + abc + end},
        {"stream ends in the object", begin + abc + aborted(VRN_RC_DATA_ENDED)},
        {"whole", begin + abc + framed(kData, "d") + end, true},
    };
    for (const auto& one : cases) {
        SCOPED_TRACE(one.what);
        relay.answer(kObjRtrv, one.stream);
        EXPECT_EQ(example({"restore", path, copy}).status, one.whole ? 0 : 1);
        // Both the check and the clean-up: unlink() succeeds if a copy was kept, and removes it,
        // so that the next row starts without a target.
        EXPECT_EQ(unlink(copy.c_str()) == 0, one.whole);
    }
}

TEST_F(Session, TheErrorLogIsPrunedByTheRetentionThatTheOptionsFinallySet) {
    // The first line of the log comes from TRACEFILE, before the retention is read.
    ClientSetup setup{.userOptions = "tracefile " + client.home.path("none/trace") +
                                     "\nerrorlogretention 7\n"};
    ASSERT_EQ(client.open(setup), 0);
    client.close();
    std::string young = client.errorLog();
    ASSERT_TRUE(contains(young, "QMT4910E")) << young;
    client.home.write("vrierror.log", "01/02/2003 10:00:00 ancient\n" + young);

    // A process of its own, which has not pruned yet, and whose session fails after its options.
    relay.answer(kFsQry, aborted(11));
    ScopedEnv password("VRN_PASSWORD", StoreServer::kPassword);
    EXPECT_EQ(example({"list"}).status, 1);
    std::string log = client.errorLog();
    // The log now starts with the young lines, so the old one in front of them is gone and they
    // are all kept. The failed run may have added its own behind them.
    EXPECT_TRUE(log.starts_with(young)) << log;
    EXPECT_FALSE(contains(log, "ancient")) << log;
}

TEST(ErrorLog, AnInitRefusedForItsOptionsDoesNotPruneByWhatItHadRead) {
    // A process of its own, in which an earlier vrnInit has settled the options and logged nothing.
    if (!inNewProcess()) return;
    StoreServer server;
    ApiClient client(server.port());
    ASSERT_EQ(client.open(), 0);
    ASSERT_EQ(client.errorLog(), "");
    const std::string ancient = "01/02/2003 10:00:00 ancient\n";
    client.home.write("vrierror.log", ancient);
    // A date format is chosen before the refusal: without one no line would count as old.
    EXPECT_EQ(client.open({.userOptions = "errorlogretention 7\ndateformat 1\nnonsense\n"}),
              VRN_RC_UNKNOWN_KEYWORD);
    std::string log = client.errorLog();
    EXPECT_TRUE(log.starts_with(ancient) && contains(log, "line 3: nonsense\n")) << log;
}

}  // namespace
