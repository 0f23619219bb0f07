// The SQL commands: which statements each runs, in what order, and what it replies.
#include <filesystem>
#include <sstream>

#include "backend/process/catalog_lines.h"
#include "backend/sql/cursor_table.h"
#include "common/scope_guard.h"
#include "harness.h"
#include "support/files.h"
#include "support/vek_trace.h"
#include "vek/admin_client.h"
#include "vek/memory.h"

// Answers for the client settings, outside the unnamed namespace so that the back end's calls link
// to it. Only the first setting is filled: type 1 gets 2, the value that the connection state test
// finds at offset 64.
int sqleqryc_api(ClientSetting* settings, uint16_t, sqlca* ca) {
    settings->value = settings->type == 1 ? 2 : 0;
    *ca = makeSqlca();
    return 0;
}

namespace {

enum Code {
    kIsolation = 3,
    kClose = 4,
    kCommit = 5,
    kConnect = 6,
    kChangeRow = 8,
    kDeclare = 9,
    kDescribe = 11,
    kDisconnect = 13,
    kFetch = 16,
    kState = 20,
    kList = 33,
    kOpen = 39,
    kRelease = 46,
    kRollback = 54,
    kSelect = 57,
    kSetConnection = 59,
    kExecute = 61,
};

// The cursor block.
constexpr size_t kName = 32784;
// The name takes the 20 bytes before this offset, so a name of 20 characters would run into this
// field without a NUL.
constexpr size_t kWithHold = 32804;
constexpr size_t kCloseForm = 32808;
constexpr size_t kStatus = 32812;
constexpr size_t kSection = 32816;
// Where in the statement text the name of the cursor is to be put: 10 for "delete of ........ ;",
// whose eight dots become SQLCUR12.
constexpr size_t kNameOffset = 32820;
constexpr size_t kMaxFetches = 32824;
constexpr size_t kAllRows = 32828;
constexpr size_t kToFiles = 32832;
constexpr size_t kFileBase = 32836;
// The number for the next file, both input and output: a fetch that starts at 998 and writes two
// files returns 1000.
constexpr size_t kFileCounter = 33860;
constexpr size_t kFileOptions = 33864;
constexpr size_t kDirectory = 33871;
constexpr size_t kChdirFailed = 34896;

using Outcomes = std::map<std::string, std::deque<int32_t>>;

Image cursor(const std::string& name, const char* text = "q") {
    return Image(text).put(kName, name);
}

// The block of the connection commands: type at 0, database at 2, user at 20, password at 39. This
// leaves 18 bytes for the database and 19 for the user, each with its NUL.
Image connectTo(int type) {
    return Image().put16(0, type).put(2, "db").put(20, "me").put(39, "secret");
}

/// Runs a cursor command: "status/section".
std::string statusOf(int code, const Image& parm) {
    // The section is added only for status 0, so "0/7" means slot 7 and "1" is a bare refusal.
    Image reply = runCommand(code, parm).parm();
    uint32_t status = reply.get32(kStatus);
    return std::to_string(status) +
           (status == 0 ? "/" + std::to_string(reply.get32(kSection)) : "");
}

/// The replies' SQLCODEs, and a "|" for each closing line.
std::string repliesOf(const Exchange& exchange) {
    std::string all;
    for (const Sent& message : exchange.sent) {
        if (message.isReply()) {
            // The cast restores the sign of the 32-bit word, so that -204 reads as such.
            all += std::to_string(int32_t(message.image.get32(at::kSqlcode))) + " ";
        }
        if (!message.isReply() && message.lastline() == 1) all += "| ";
    }
    return std::string(trim(all));
}

/// The calls since the last look, by their first words.
std::string verbs() {
    // Taking the log empties it, so each call reports only what ran since the one before.
    std::string all;
    std::istringstream log(statements.takeLog());
    for (std::string line; std::getline(log, line);) all += line.substr(0, line.find(' ')) + " ";
    return std::string(trim(all));
}

class SqlCommands : public BackEndTest {
protected:
    // The default result is a single row, which is why complete queries in these tests show two
    // FETCHes: one for the row and one that finds the end.
    SqlCommands() { statements.willFind({{{"N", 501, 2}}, {{smallintValue(7)}}}); }

    static void declareAndOpen(const std::string& name, bool withHold = false) {
        runCommand(kDeclare, cursor(name).put32(kWithHold, withHold));
        runCommand(kOpen, cursor(name));
        // Drops the calls made here, so that the test sees just those of its own commands.
        statements.takeLog();
    }

    // Judges by the status and not by the SQLCODE, so an open cursor that has run out of rows
    // still counts as open. The fetch moves the cursor.
    static bool isOpen(const std::string& name) {
        return runCommand(kFetch, cursor(name)).parm().get32(kStatus) == 0;
    }
};

TEST_F(SqlCommands, RunTheirStatementsInOrder) {
    const Image query("q");
    const Image list = Image().put32(4, 0);
    // The cases show what decides the end of a command. Success or a warning commits and an SQL
    // error rolls back, but -1024 and -1224 mean that no connection is left to roll back. After
    // -805 or -818 the package is bound and the statement tried once more, for EXECUTE, PREPARE
    // and DESCRIBE but not for OPEN. An OPEN that finds the cursor still open, -502, closes it and
    // tries again. If the CLOSE after a SELECT fails, the reply is -952, while the list passes on
    // the code of the CLOSE itself.
    struct {
        const char* what;
        int code;
        Image parm;
        Outcomes outcomes;
        const char* calls;
        const char* replies;
    } cases[] = {
        {"statement", kExecute, query, {}, "EXECUTE COMMIT", "0"},
        {"warning", kExecute, query, {{"EXECUTE", {100}}}, "EXECUTE COMMIT", "100"},
        {"error",
         kExecute,
         query,
         {{"EXECUTE", {-204}}, {"ROLLBACK", {-1}}},
         "EXECUTE ROLLBACK",
         "-204"},
        {"no connection", kExecute, query, {{"EXECUTE", {-1024}}}, "EXECUTE", "-1024"},
        {"lost connection", kExecute, query, {{"EXECUTE", {-1224}}}, "EXECUTE", "-1224"},
        {"failed commit", kExecute, query, {{"COMMIT", {-911}}}, "EXECUTE COMMIT", "-911"},
        {"bind", kExecute, query, {{"EXECUTE", {-818}}}, "EXECUTE BIND EXECUTE COMMIT", "0"},
        {"bind once",
         kExecute,
         query,
         {{"EXECUTE", {-805, -805}}},
         "EXECUTE BIND EXECUTE ROLLBACK",
         "-805"},
        {"failed bind",
         kExecute,
         query,
         {{"EXECUTE", {-805}}, {"BIND", {-1}}},
         "EXECUTE BIND ROLLBACK",
         "-805"},

        {"select",
         kSelect,
         query,
         {{"PREPARE", {-805}}},
         "PREPARE BIND PREPARE OPEN FETCH FETCH CLOSE COMMIT",
         "0 | 0"},
        {"not prepared", kSelect, query, {{"PREPARE", {-204}}}, "PREPARE ROLLBACK", "-204"},
        {"not described",
         kSelect,
         query,
         {{"PREPARE", {239}}, {"DESCRIBE", {-818, -1}}},
         "PREPARE DESCRIBE BIND DESCRIBE ROLLBACK",
         "-1"},
        {"not opened", kSelect, query, {{"OPEN", {-805}}}, "PREPARE OPEN ROLLBACK", "-805"},
        {"left open",
         kSelect,
         query,
         {{"OPEN", {-502}}},
         "PREPARE OPEN CLOSE OPEN FETCH FETCH CLOSE COMMIT",
         "0 | 0"},
        {"explained", kSelect, query, {{"OPEN", {217}}}, "PREPARE OPEN COMMIT", "217"},
        {"failed fetch",
         kSelect,
         query,
         {{"FETCH", {0, -802}}},
         "PREPARE OPEN FETCH FETCH ROLLBACK",
         "0 | -802"},
        {"closed under it",
         kSelect,
         query,
         {{"CLOSE", {-501}}},
         "PREPARE OPEN FETCH FETCH CLOSE ROLLBACK",
         "0 | -952"},

        {"list", kList, list, {}, "CONNECT PREPARE OPEN FETCH FETCH CLOSE COMMIT", "0 0 | 0"},
        {"list unconnected", kList, list, {{"CONNECT", {-1024}}}, "CONNECT", "-1024"},
        {"list not prepared",
         kList,
         list,
         {{"PREPARE", {-204}}},
         "CONNECT PREPARE ROLLBACK",
         "0 -204"},
        {"list not opened", kList, list, {{"OPEN", {-1}}}, "CONNECT PREPARE OPEN", "0 -1"},
        {"list not closed",
         kList,
         list,
         {{"CLOSE", {-501}}},
         "CONNECT PREPARE OPEN FETCH FETCH CLOSE ROLLBACK",
         "0 0 | -501"},
        {"list with a warning",
         kList,
         list,
         {{"PREPARE", {437}}},
         "CONNECT PREPARE COMMIT OPEN FETCH FETCH CLOSE COMMIT",
         "0 0 | 437"},

        {"describe", kDescribe, query, {}, "PREPARE COMMIT", "0 |"},
        {"describe in vain", kDescribe, query, {{"PREPARE", {-104}}}, "PREPARE ROLLBACK", "-104"},
        {"declare in vain",
         kDeclare,
         cursor("C"),
         {{"PREPARE", {-104}}},
         "PREPARE ROLLBACK",
         "-104"},
        {"commit", kCommit, query, {}, "COMMIT", "0"},
        {"rollback", kRollback, query, {}, "ROLLBACK", "0"},
    };
    // Without autocommit the COMMIT and ROLLBACK calls expected of the statements would be
    // missing.
    options().autocommit = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        statements.outcomes = c.outcomes;
        Exchange exchange = runCommand(c.code, c.parm);
        EXPECT_EQ(verbs(), c.calls);
        EXPECT_EQ(repliesOf(exchange), c.replies);
        // An SQL error is reported to the front end but does not stop the back end.
        EXPECT_EQ(exchange.result, 0);
        EXPECT_EQ(allocations.live, 0);
    }
}

TEST_F(SqlCommands, PassConnectionsTheirCodesAndVariables) {
    // Each line of the log gives the call's code, the number after "#" and the host variables with
    // their lengths. Types 4 and 6 make the same call under different numbers, and so do 5 and 7.
    // Type 2 passes a user and password but no database.
    struct {
        int code;
        Image parm;
        const char* calls;
    } cases[] = {
        {kConnect, connectTo(1), "CONNECT 0\nCOMMIT 0\n"},
        {kConnect, connectTo(2), "CONNECT 6 #7 me/9 secret/19\nCOMMIT 0\n"},
        {kConnect, connectTo(3), "CONNECT 3\n"},
        {kConnect, connectTo(4), "CONNECT 4 #1 db/19\nCOMMIT 0\n"},
        {kConnect, connectTo(5), "CONNECT 5 #4 db/19 me/9 secret/19\nCOMMIT 0\n"},
        {kConnect, connectTo(6), "CONNECT 4 #2 db/19\nCOMMIT 0\n"},
        {kConnect, connectTo(7), "CONNECT 5 #5 db/19 me/9 secret/19\nCOMMIT 0\n"},
        {kConnect, connectTo(8), "CONNECT 1 #3 db/19\nCOMMIT 0\n"},
        {kConnect, connectTo(9), "CONNECT 2 #6 db/19 me/9 secret/19\nCOMMIT 0\n"},
        {kDisconnect, connectTo(1), "CONNECTION 23 #8 db/19\n"},
        {kDisconnect, connectTo(2), "CONNECTION 24\n"},
        {kDisconnect, connectTo(8), "CONNECTION 25\n"},
        {kRelease, connectTo(1), "CONNECTION 26 #9 db/19\nCOMMIT 0\n"},
        {kRelease, connectTo(2), "CONNECTION 27\nCOMMIT 0\n"},
        {kRelease, connectTo(4), "CONNECTION 28\nCOMMIT 0\n"},
        {kSetConnection, Image("db"), "CONNECTION 29 #10 db/19\nCOMMIT 0\n"},
    };
    // Autocommit is on to show which commands commit: connection type 3 and the disconnects do
    // not, the others do.
    options().autocommit = 1;
    for (const auto& c : cases) {
        EXPECT_EQ(repliesOf(runCommand(c.code, c.parm)), "0");
        EXPECT_EQ(statements.takeLog(), c.calls);
    }
}

TEST_F(SqlCommands, RefuseWhatIsMalformed) {
    // The cursor is open, so the change and fetch cases below are refused for their own faults and
    // not for a missing cursor.
    declareAndOpen("C");
    // The whole block is filled, so a text in it has no NUL anywhere.
    const Image full(std::string(63504, 'x'));
    // Fills the text up to the cursor name without a NUL, while the fields behind it remain
    // usable.
    const Image longText(std::string(32784, 'x'));
    // Most cases fill a field to its last byte, so that no NUL remains, or use a number outside
    // its range. In the change cases, seven characters of text from offset 1 leave six, too few
    // for the eight of a cursor name, and the offset -1 lies before the text.
    std::pair<int, Image> cases[] = {
        {kConnect, connectTo(0)},
        {kConnect, connectTo(10)},
        {kConnect, connectTo(4).put(2, std::string(18, 'd'))},
        {kConnect, connectTo(5).put(20, std::string(19, 'u'))},
        {kConnect, connectTo(5).put(39, std::string(19, 'p'))},
        {kDisconnect, connectTo(3)},
        {kRelease, connectTo(1).put(2, std::string(18, 'd'))},
        {kSetConnection, full},
        {kState, full},
        {kIsolation, Image().put16(0, 5)},
        {kList, Image().put32(4, 6)},
        {kList, Image().put32(4, -1)},
        {kExecute, full},
        {kSelect, full},
        {kDescribe, longText},
        {kDeclare, Image(longText).put(kName, "D")},
        {kDeclare, cursor("")},
        {kOpen, cursor(std::string(20, 'C'))},
        {kChangeRow, cursor("C", "1234567").put32(kNameOffset, 1)},
        {kChangeRow, cursor("C", "1234567").put32(kNameOffset, -1)},
        {kFetch, cursor("C").put32(kToFiles, 1).put(kFileBase, std::string(252, 'f'))},
        {kFetch, cursor("C").put32(kToFiles, 1).put(kDirectory, std::string(1025, 'd'))},
    };
    options().autocommit = 1;
    for (const auto& [code, parm] : cases) {
        Exchange exchange = runCommand(code, parm);
        // A single reply and an empty log: the refusal comes before any statement runs.
        EXPECT_EQ(exchange.transcript() + statements.takeLog(), "<reply -9001>\n") << code;
        // The password is removed from the returned block even when the connection is refused
        // without being tried.
        EXPECT_FALSE(code == kConnect && contains(exchange.parm().bytes, "secret"));
    }
}

TEST_F(SqlCommands, ConnectNotesTheServerAndBlanksThePassword) {
    // Gives each outcome the message tokens of a server and a negative expansion factor, which the
    // back end has to store as 3.
    statements.afterCall = [](auto&, sqlda*, sqlca& ca) {
        clp_prep_sqlca(&ca, ca.sqlcode, nullptr, {"1", "819", "ME", "DB", "QVEK/MIRA"});
        ca.sqlerrd[1] = -3;
    };
    // The password survives only the first of these failures, -1093 with a last argument of 1. The
    // same code with 0 blanks it, and so does -1403 with 1, so both the code and the argument
    // decide.
    statements.outcomes = {{"CONNECT", {-1093, -1093, -1403}}};
    EXPECT_EQ(runCommand(kConnect, connectTo(5), {}, 1).parm().text(39), "secret");
    EXPECT_EQ(runCommand(kConnect, connectTo(5), {}, 0).parm().text(39), "      ");
    EXPECT_EQ(runCommand(kConnect, connectTo(5), {}, 1).parm().text(39), "      ");
    runCommand(kConnect, connectTo(1));
    // Type 1 sets the server type to 6 although the outcome names a server. Type 5 takes it from
    // the tokens and gives 4, and type 3 sets it back to 6.
    EXPECT_EQ(int(clpbGlob.srvtype_db), 6);

    EXPECT_EQ(runCommand(kConnect, connectTo(5), {}, 1).parm().text(39), "      ");
    EXPECT_EQ(int(clpbGlob.srvtype_db), 4);
    EXPECT_EQ(clpbGlob.expansion_factor, 3);
    runCommand(kConnect, connectTo(3));
    EXPECT_EQ(int(clpbGlob.srvtype_db), 6);
}

TEST_F(SqlCommands, FollowTheConnectionState) {
    // Indexed by the state. States 1, 4, 5 and 6 share one message.
    const uint32_t messages[] = {5201, 5202, 5203, 5204, 5202, 5202, 5202, 4506};
    for (int state = 0; state < 8; ++state) {
        SCOPED_TRACE(state);
        statements.connectionState = state;
        Image parm = runCommand(kState).parm();
        // Database and alias, joined to be checked at once. State 0 has neither.
        EXPECT_EQ(parm.text(2) + parm.text(11), state == 0 ? "" : "SAMPLEALIAS");
        EXPECT_EQ(parm.get32(60), messages[state]);
        EXPECT_EQ(parm.get32(64), 2U);

        clpbGlob.isolation = 0;
        // The level can be changed in states 0 and 1 only. Otherwise the word at offset 4 is 0 and
        // the old level stays, which is why it is reset in each round.
        EXPECT_EQ(runCommand(kIsolation, Image().put16(0, 3)).parm().get32(4), state < 2 ? 1U : 0U);
        EXPECT_EQ(clpbGlob.isolation, state < 2 ? 3 : 0);
    }
}

TEST_F(SqlCommands, UseTheModuleOfTheIsolationLevel) {
    TempDir directory;
    ScopedTrace trace(directory.path("trace"));
    struct {
        const char* package;
        const char* close;
        const char* openTrace;
    } levels[] = {{"SQLC2ALR", "CLOSE2", "154"},
                  {"SQLC3ALR", "CLOSE2", "155"},
                  {"SQLC4ALR", "CLOSE2", "156"},
                  {"SQLC5ALR", "CLOSE2", "155"},
                  {"SQLC6ALR", "CLOSE", "155"}};
    for (int level = 0; level < 5; ++level) {
        SCOPED_TRACE(level);
        // Empties the trace, so that the function number searched for below can only come from
        // this level.
        directory.write("trace", "");
        sqltinit();
        runCommand(kIsolation, Image().put16(0, level));
        // Asks for the CLOSE2 form. Level 4 uses the plain CLOSE all the same.
        runCommand(kSelect, Image("q").put32(kCloseForm, 1));
        EXPECT_EQ(verbs(), std::string("PREPARE OPEN FETCH FETCH ") + levels[level].close);
        EXPECT_EQ(statements.package.substr(0, 24),
                  std::string("AoBAGADANULLID  ") + levels[level].package);
        EXPECT_EQ(statements.package.substr(32), "01111   ");
        EXPECT_TRUE(contains(readFile(directory.path("trace")),
                             std::string("entry backend function ") + levels[level].openTrace));
    }
    // The last level set was 4, yet the commit runs under the package of level 0: ending a
    // transaction does not depend on the isolation level.
    runCommand(kCommit);
    EXPECT_EQ(statements.package.substr(16, 8), "SQLC2ALR");
}

TEST_F(SqlCommands, ListOnlyTheCatalogOfAWorkstationServer) {
    const char* signature = "sql02012";
    // The signature is captured by reference, so the assignment further down changes what the
    // later outcomes report.
    statements.afterCall = [&](auto&, sqlda*, sqlca& ca) { padText(ca.sqlerrp, signature); };
    EXPECT_EQ(runCommand(kList, Image().put32(4, 4)).parm().get32(8), 0U);
    EXPECT_TRUE(contains(statements.takeLog(),
                         "BLOCK FROM VODADO.SYSPLAN WHERE CREATOR = 'NULLID' ORDER BY"));

    signature = "HST01010";
    // For this signature the command only sets its flag. It has to connect first, because the
    // signature arrives with the outcome of that call.
    EXPECT_EQ(runCommand(kList, Image().put32(4, 4)).parm().get32(8), 1U);
    EXPECT_EQ(verbs(), "CONNECT");
}

TEST_F(SqlCommands, KeepCursorsInTheirSlots) {
    for (int i = 1; i <= 100; ++i) {
        ASSERT_EQ(statusOf(kDeclare, cursor("C" + std::to_string(i))), "0/" + std::to_string(i));
    }
    // Taken with all ordinary slots in use. Declaring C7 again reuses its slot, and C1 moves to
    // another, so the count has to be the same afterwards.
    int full = allocations.live;
    EXPECT_EQ(statusOf(kDeclare, cursor("MORE")), "1");
    EXPECT_EQ(statusOf(kDeclare, cursor("C7", "again")), "0/7");
    // Cursors with hold have their own slots, from 101 on. The move frees slot 1, which is why
    // MORE finds room below where it was refused with status 1 before.
    EXPECT_EQ(statusOf(kDeclare, cursor("C1").put32(kWithHold, 1)), "0/101");
    EXPECT_EQ(allocations.live, full);
    EXPECT_EQ(statusOf(kDeclare, cursor("MORE")), "0/1");
    EXPECT_TRUE(statements.takeLog().ends_with("PREPARE 7 again\nPREPARE 101 q\nPREPARE 1 q\n"));

    // The statuses shown here are 2 for a name that is not declared, 3 for declaring a cursor that
    // is open, and 4 for one that is not open.
    EXPECT_EQ(statusOf(kOpen, cursor("NONE")), "2");
    EXPECT_EQ(statusOf(kOpen, cursor("")), "2");
    EXPECT_EQ(statusOf(kClose, cursor("C12")), "4");
    // Fetching from a closed cursor gives the first reply and nothing more; the log at the end
    // shows no FETCH for it.
    EXPECT_EQ(repliesOf(runCommand(kFetch, cursor("C12"))), "0");
    EXPECT_EQ(statusOf(kOpen, cursor("C12")), "0/12");
    EXPECT_EQ(statusOf(kDeclare, cursor("C12").put32(kWithHold, 1)), "3");
    EXPECT_EQ(repliesOf(runCommand(kFetch, cursor("C12").put32(kMaxFetches, 1))), "0 | 0");
    // The single row is gone, so fetching all rows finds the end at once, and the closing reply is
    // 100.
    EXPECT_EQ(repliesOf(runCommand(kFetch, cursor("C12").put32(kAllRows, 1))), "0 | 100");
    runCommand(kChangeRow, cursor("C12", "delete of ........ ;").put32(kNameOffset, 10));
    EXPECT_EQ(statusOf(kClose, cursor("C12")), "0/12");
    EXPECT_EQ(statusOf(kClose, cursor("C12")), "4");
    // Only one CLOSE appears, as the second was refused by the back end itself. The statement
    // names the cursor by its slot, SQLCUR12, and not C12.
    EXPECT_EQ(statements.takeLog(),
              "OPEN 12\nFETCH 12\nFETCH 12\nEXECUTE 203 delete of SQLCUR12 ;\nCLOSE 12\n");
}

TEST_F(SqlCommands, CloseCursorsWhenTheirTransactionEnds) {
    // What counts is whether the transaction really ended. A failed COMMIT command leaves both
    // cursors open, and so does a failed ROLLBACK. If the commit that follows an EXECUTE fails,
    // however, both are closed.
    struct {
        int code;
        Outcomes outcomes;
        bool ordinaryStays;
        bool heldStays;
    } cases[] = {
        {kCommit, {}, false, true},
        {kCommit, {{"COMMIT", {-1}}}, true, true},
        {kRollback, {}, false, false},
        {kExecute, {}, false, true},
        {kExecute, {{"EXECUTE", {-1}}}, false, false},
        {kExecute, {{"EXECUTE", {-1}}, {"ROLLBACK", {-1}}}, true, true},
        {kExecute, {{"COMMIT", {-1}}}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        declareAndOpen("PLAIN");
        declareAndOpen("HELD", true);
        statements.outcomes = c.outcomes;
        // On for the tested command alone. The DECLARE, OPEN and FETCH around it run without
        // autocommit, so they do not end a transaction of their own.
        options().autocommit = 1;
        runCommand(c.code);
        options().autocommit = 0;
        EXPECT_EQ(isOpen("PLAIN"), c.ordinaryStays);
        EXPECT_EQ(isOpen("HELD"), c.heldStays);
    }
}

TEST_F(SqlCommands, PrepareACursorAgainOnANewConnection) {
    declareAndOpen("C");
    statements.connectionState = 2;
    runCommand(kConnect, connectTo(4));
    // The connection closes the cursor but keeps one block for it, from which it can be prepared
    // again.
    EXPECT_EQ(allocations.live, 1);
    EXPECT_FALSE(isOpen("C"));

    statements.outcomes = {{"PREPARE", {-204}}};
    // The text is empty on purpose: the statement comes from the declaration. A failed PREPARE
    // leaves the cursor declared, so the next OPEN tries once more and succeeds.
    EXPECT_EQ(runCommand(kOpen, cursor("C", "")).sqlcode(), -204);
    EXPECT_FALSE(isOpen("C"));

    statements.takeLog();
    runCommand(kOpen, cursor("C", ""));
    EXPECT_EQ(statements.takeLog(), "PREPARE 1 q\nOPEN 1\n");
    EXPECT_TRUE(contains(runCommand(kFetch, cursor("C").put32(kAllRows, 1)).text(), "     7\n"));
}

TEST_F(SqlCommands, FetchLargeObjectsIntoFilesAndBack) {
    // The last argument makes the rows endless, so the same cursor can serve all the fetches
    // below.
    statements.willFind({{{"A", 408, 3}, {"B", 409, 3}, {"C", 404, 1}, {"BITS", 452, 1, 0}},
                         {{lobValue("one"), lobValue("two"), lobValue("3"), "4"}},
                         true});
    std::string records;
    std::filesystem::path fetchedIn;
    statements.afterCall = [&](const std::string& call, sqlda* area, sqlca&) {
        // The directory is noted during the FETCH, because the command leaves it again before it
        // returns.
        if (call.starts_with("FETCH")) fetchedIn = std::filesystem::current_path();
        // Type 809 marks the variable as a file reference in place of a value. The 17 bytes kept
        // are three words of four bytes and the five characters of "f.008".
        if (!call.starts_with("FETCH") || area->sqlvar[1].sqltype != 809) return;
        records = toHex(asText({area->sqlvar[1].sqldata, 17}));
    };
    declareAndOpen("C");
    // The blocks that the open cursor holds; each fetch has to release whatever it adds to them.
    int held = allocations.live;
    TempDir directory;
    auto row = [](const Exchange& exchange) { return exchange.sent.at(4).text(); };
    Image toFiles = cursor("C").put32(kMaxFetches, 1).put32(kToFiles, 1).put(kFileBase, "f");
    toFiles.put32(kFileOptions, 16).put(kDirectory, directory.path());

    // The files are written from the front end's directory, which is then left for "/".
    ScopeGuard goBack(
        [before = std::filesystem::current_path()] { std::filesystem::current_path(before); });
    // Three columns are large objects and take the numbers 7, 8 and 9. The fourth is an ordinary
    // value and stays in the row.
    EXPECT_EQ(row(runCommand(kFetch, toFiles.put32(kFileCounter, 7))),
              "f.007 f.008 f.009 x'34'      \n");
    // The record holds the length of the name, 5, then a zero word, the file options 16 as
    // hexadecimal 10, and the name.
    EXPECT_EQ(records, toHex(fromHex("00000005 00000000 00000010 'f.008'")));
    EXPECT_TRUE(std::filesystem::equivalent(fetchedIn, directory.path()));
    EXPECT_EQ(std::filesystem::current_path(), "/");

    Exchange last = runCommand(kFetch, toFiles.put32(kFileCounter, 998));
    // File numbers end at 999, so the third object is shown in the row as if no files had been
    // asked for, and the counter comes back as 1000.
    EXPECT_EQ(row(last), "f.998 f.999 x'33' x'34'      \n");
    EXPECT_EQ(last.parm().get32(kFileCounter), 1000U);

    EXPECT_EQ(row(runCommand(kFetch, cursor("C").put32(kMaxFetches, 1))),
              "one two x'33' x'34'      \n");
    EXPECT_EQ(allocations.live, held);

    statements.takeLog();
    Exchange lost = runCommand(kFetch, toFiles.put(kDirectory, directory.path("missing")));
    // The log is empty: if the directory cannot be entered, no row is fetched that would then have
    // nowhere to go.
    EXPECT_EQ(repliesOf(lost) + statements.takeLog(), "0 0");
    EXPECT_EQ(lost.parm().get16(kChdirFailed), 1);
}

/// Takes every road on which the SQL commands allocate and release, until one of them stops the
/// back end. Returns what the front end has seen.
std::string runUntilStopped(int& result) {
    statements.willFind({{{"A", 409, 3}, {"B", 497, 4}}, {{lobValue("one"), std::nullopt}}});
    // The warning on the first PREPARE leads the SELECT through a separate DESCRIBE. Outcomes are
    // used up as they are taken, so each run has to set them anew.
    statements.outcomes = {{"PREPARE 201", {238}}};
    statements.connectionState = connection_state::kConnected;
    const Image named = cursor("C").put32(kAllRows, 1).put32(kToFiles, 1).put(kDirectory, "/");
    // The order matters. The second DECLARE replaces an existing cursor, the connection makes the
    // OPEN prepare it again, and the last DECLARE moves it to a slot with hold.
    const std::pair<int, Image> commands[] = {
        {kSelect, named},   {kList, Image()},
        {kDescribe, named}, {kDeclare, named},
        {kDeclare, named},  {kConnect, connectTo(4)},
        {kOpen, named},     {kFetch, named},
        {kClose, named},    {kDeclare, Image(named).put32(kWithHold, 1)},
    };
    clpbGlob.stop_bp = 0;
    std::string seen;
    for (const auto& [code, parm] : commands) {
        Exchange exchange = runCommand(code, parm);
        seen += exchange.transcript();
        result = exchange.result;
        if (result != 0) break;
    }
    return seen;
}

TEST_F(SqlCommands, StopAtWhicheverAllocationOrReleaseFails) {
    // Declared cursors outlive their commands, so their blocks have to be released by hand before
    // the count of live blocks can be checked.
    auto freeCursors = [] {
        for (int slot = 0; slot < kAllCursors; ++slot) freeCursorSlot(slot);
    };
    int result = 0;
    // The undisturbed run, against which each interrupted one is compared.
    const std::string whole = runUntilStopped(result);
    freeCursors();
    ASSERT_EQ(result, 0);

    for (int* countdown : {&allocations.failAfter, &allocations.failReleaseAfter}) {
        bool allocating = countdown == &allocations.failAfter;
        for (int successes = 0;; ++successes) {
            SCOPED_TRACE((allocating ? "allocation " : "release ") + std::to_string(successes));
            *countdown = successes;
            std::string seen = runUntilStopped(result);
            // Reads and disarms the countdown in one step: negative means that the failure struck.
            // It has to be disarmed before the cursors are freed, or the cleanup could fail as
            // well.
            bool failed = std::exchange(*countdown, -1) < 0;
            freeCursors();
            while (!allocations.blocks.empty()) sqlofmblk(nullptr, *allocations.blocks.begin());
            EXPECT_EQ(allocations.live, 0);
            if (!failed) {
                // The loop ends with the first run that meets no failure. This makes sure that it
                // did not end early because hardly anything was counted.
                EXPECT_GT(successes, 20);
                break;
            }
            EXPECT_EQ(result, 1);
            EXPECT_TRUE(clpbGlob.stop_bp);
            // The front end has seen a true beginning of the whole exchange: nothing different and
            // nothing after the stop.
            EXPECT_TRUE(whole.starts_with(seen) && seen != whole) << seen;
        }
    }
}

TEST_F(SqlCommands, EndAtWhicheverMessageCannotBeSent) {
    options().autocommit = 1;
    for (int code : {kSelect, kList, kDescribe}) {
        // The hook of the previous command would disturb the count of messages, so it is removed
        // first.
        queues.beforeWrite = nullptr;
        size_t messages = runCommand(code, Image("q")).sent.size();
        for (size_t cut = 0; cut < messages; ++cut) {
            SCOPED_TRACE(std::to_string(code) + " at " + std::to_string(cut));
            size_t writes = 0;
            // Only the write number `cut` fails, and later ones would succeed. The count checked
            // below therefore proves that the command makes none after the failure.
            queues.beforeWrite = [&] { return writes++ == cut ? sqlo::kNotFound : 0; };
            EXPECT_EQ(runCommand(code, Image("q")).result, 3);
            EXPECT_EQ(writes, cut + 1);
            EXPECT_EQ(allocations.live, 0);

            writes = 0;
            // Here each write from `cut` on finds the queue full, so trying again cannot help, and
            // the result is 1 and not 3.
            queues.beforeWrite = [&] { return writes++ >= cut ? sqlo::kQueueFull : 0; };
            EXPECT_EQ(runCommand(code, Image("q")).result, 1) << "a queue that stays full";
            EXPECT_EQ(allocations.live, 0);
        }
    }
}

}  // namespace
