// From a typed command to SQLite and back. The back end, the client library and the drivers are
// this preset's; the front end and the server are the host's.
#include <gtest/gtest.h>

#include <csignal>

#include "support/command_line.h"
#include "support/database_server.h"

namespace {

// The recursion has no end of its own: it counts 1, 2, 3 and so on until a LIMIT, an interrupt or
// a lost connection stops it.
const std::string kNumbers = "with recursive s(n) as (select 1 union all select n + 1 from s) ";

// Connects before each test and afterwards ends the back end and checks that no error output,
// queue or server child is left. A test may terminate or lose its connection itself, but the
// closing terminate must succeed then too.
class EndToEnd : public testing::Test, protected CommandLine {
protected:
    explicit EndToEnd(std::string_view backEnd = "vekbp_s") : CommandLine(backEnd) {}

    void SetUp() override { ASSERT_EQ(output("connect to demo"), "Connected to DEMO.\n"); }

    void TearDown() override {
        output("terminate");
        EXPECT_EQ(backEndErrors(), "");
        EXPECT_EQ(queues(), std::vector<std::string>());
        EXPECT_TRUE(eventually([&] { return childrenOf(server.pid()).empty(); }));
    }

    /// What commands print that all succeed.
    static std::string output(const std::string& commands) {
        Outcome outcome = script(commands);
        // Not fatal, since the ASSERT macros cannot be used in a function that returns a value.
        // Some scripts are tens of thousands of characters long, so the message has the first 200.
        EXPECT_EQ(outcome.status, 0) << commands.substr(0, 200);
        EXPECT_EQ(outcome.err, "");
        return outcome.out;
    }

    static testing::AssertionResult fails(const std::string& command, std::string_view error) {
        Outcome outcome = vek(command);
        if (outcome.status == 1 && contains(outcome.err, error)) return testing::AssertionSuccess();
        return testing::AssertionFailure() << outcome.status << ": " << outcome.out << outcome.err;
    }

    // Returns once the query has shown the rule under its heading and one row, so that a signal or
    // kill that follows hits it in mid output.
    static void readToFirstRow(const Process& query) {
        while (!query.readLine().starts_with("---")) continue;
        query.readLine();
    }

    /// A call whose errors come with its output.
    static Command withErrors(const std::string& command) {
        // The shell sends errors into the same pipe as the rows, and exec puts the program in the
        // shell's place, so that a signal reaches it.
        return {"sh", "-c", "exec \"$0\" \"$1\" 2>&1", nativePath("bin/vek"), command};
    }

    // The rows of t hold extreme or ordinary values, then zeros and empty text, then nulls. Empty
    // text must come out blank but a null as "-", on the right for numbers and on the left for the
    // rest. The decimal -0.5 shows as -0.50 because its scale is 2.
    void showsEveryType() {
        output(
            "create table t (a smallint, b integer, c bigint, d decimal(7,2), e double, f char(3), "
            "g varchar(4))\n"
            "create table u (h date, i time, j timestamp, k blob)\n"
            "insert into t values (-32768, 2147483647, -9223372036854775807, -0.5, 1.25, 'x', "
            "'four'), (0, 0, 0, 0, 0, '', ''), (null, null, null, null, null, null, null)\n"
            "insert into u values ('1996-03-14', '09:26:53', '1996-03-14 09:26:53.589793', "
            "x'00ff'), (null, null, null, null)");
        EXPECT_EQ(output("select a, b, c, d from t"),
                  "\n"
                  "A      B           C                     D        \n"
                  "------ ----------- --------------------- ---------\n"
                  "-32768  2147483647 -9223372036854775807.     -0.50\n"
                  "     0           0                    0.      0.00\n"
                  "     -           -                     -         -\n"
                  "\n  3 row(s) selected.\n\n");
        EXPECT_EQ(output("select e, f, g from t"),
                  "\n"
                  "E                        F   G   \n"
                  "------------------------ --- ----\n"
                  "  +1.25000000000000E+000 x   four\n"
                  "  +0.00000000000000E+000         \n"
                  "                       - -   -   \n"
                  "\n  3 row(s) selected.\n\n");
        EXPECT_EQ(output("select h, i, j from u"),
                  "\n"
                  "H          I        J                         \n"
                  "---------- -------- --------------------------\n"
                  "1996-03-14 09:26:53 1996-03-14 09:26:53.589793\n"
                  "-          -        -                         \n"
                  "\n  2 row(s) selected.\n\n");
        EXPECT_TRUE(contains(output("select k from u"), "\nx'00FF' "));
    }

    /// Also in the sanitized build, with the checkers' defaults of the program itself.
    void endsWithoutComplaintWithCursors() {
        // A back end keeps the environment that it started with.
        output("terminate");
        ScopedEnv leakCheck("LSAN_OPTIONS", std::nullopt);
        // C is declared but not opened and D is still open, so the back end ends with cursors in
        // both states.
        output(
            "connect to demo\ndeclare c cursor for values (1)\n"
            "declare d cursor with hold for values (2)\nopen d\nterminate");
        EXPECT_EQ(backEndErrors(), "");
    }

    DatabaseServer server;
};

// Runs the shared checks against the other back end; their bodies sit in EndToEnd so that both
// fixtures can call them.
struct EndToEndReentrant : EndToEnd {
    EndToEndReentrant() : EndToEnd("vekbp_r") {}
};

TEST_F(EndToEnd, ValuesOfEveryTypeAndNullsComeBack) { showsEveryType(); }
TEST_F(EndToEndReentrant, ValuesOfEveryTypeAndNullsComeBack) { showsEveryType(); }

TEST_F(EndToEnd, EndsWithoutComplaintWithCursors) { endsWithoutComplaintWithCursors(); }
TEST_F(EndToEndReentrant, EndsWithoutComplaintWithCursors) { endsWithoutComplaintWithCursors(); }

TEST_F(EndToEnd, StatementsRowsAndResultsMayBeLongerThanABlock) {
    std::string text(32700, 'x');
    // Y and Z take positions 8190 and 8191, the last two of the 8192 characters that a column
    // shows, so a cut one character early or late fails the match.
    text.replace(8190, 2, "YZ");
    output("create table t (a long varchar, b long varchar, c integer)\ninsert into t values ('" +
           text + "', '', 7)\nupdate t set b = a");
    std::string shown = text.substr(0, 8192);
    EXPECT_TRUE(contains(output("select * from t"), "\n" + shown + " " + shown + "           7\n"));

    std::string rows;
    for (int n = 1; n <= 5000; ++n) {
        std::string number = std::to_string(n);
        // Right-aligned in the 11 places of an integer: 42 gets nine blanks. With its newline a
        // row takes 12 bytes, so 5000 rows make 60000.
        rows.append(11 - number.size(), ' ').append(number) += '\n';
    }
    output("create table n (n integer)\ninsert into n " + kNumbers + "select n from s limit 5000");
    EXPECT_TRUE(
        output("select n from n order by n").ends_with(rows + "\n  5000 row(s) selected.\n\n"));
}

TEST_F(EndToEnd, OnlyCommittedChangesLast) {
    // Row 1 is committed, row 2 rolled back and row 3 left uncommitted when the back end ends, so
    // the new connection must find row 1 alone.
    output(
        "create table t (n integer)\nset autocommit off\n"
        "insert into t values (1)\ncommit\n"
        "insert into t values (2)\nrollback\n"
        "insert into t values (3)\nterminate");
    EXPECT_TRUE(output("connect to demo\nselect n from t")
                    .ends_with("-\n          1\n\n  1 row(s) selected.\n\n"));
}

TEST_F(EndToEnd, TheNextCallDoesNotCommitWhatAScriptLeftUnfinished) {
    output("create table t (n integer)");
    const std::string begin = "set autocommit off\ninsert into t values (1)\n";
    Outcome ended = script(begin);
    EXPECT_EQ(ended.status, 1);
    EXPECT_TRUE(contains(ended.err, "undone")) << ended.err;
    EXPECT_TRUE(contains(output("select n from t"), " 0 row(s)"));

    TempDir files;
    // The COMMIT after the endless query must not run: an interrupt that stopped just the query
    // would let the script go on and keep the row.
    std::string input = files.write("input", begin + kNumbers + "select n from s\ncommit\n");
    Process interrupted({"sh", "-c", "exec \"$0\" <\"$1\" 2>&1", nativePath("bin/vek"), input});
    readToFirstRow(interrupted);
    interrupted.signal(SIGINT);
    while (!interrupted.readLine().ends_with("undone")) continue;
    EXPECT_EQ(interrupted.wait(), 128 + SIGINT);
    EXPECT_TRUE(contains(output("select n from t"), " 0 row(s)"));
}

TEST_F(EndToEnd, EachCallConnectsWithItsOwnEnvironment) {
    server.setUser("anna", "secret");
    // Set after SetUp has connected, so the running back end has other values in its own
    // environment; the new connection must use those of the call.
    ScopedEnv user("VEK_USER", "anna"), password("VEK_PASSWORD", "secret");
    EXPECT_TRUE(contains(output("connect to demo\nvalues (user)"), "\nANNA "));
}

TEST_F(EndToEnd, ACursorFetchesAndChangesItsRow) {
    // WITH HOLD keeps the cursor open across the commit that follows the UPDATE. Fetching two rows
    // leaves it on 2, which becomes 20; the next fetch moves to 3, which is deleted, so 1 and 20
    // remain.
    output(
        "create table t (n integer)\ninsert into t values (1), (2), (3)\n"
        "declare c cursor with hold for select n from t for update\nopen c");
    EXPECT_TRUE(contains(output("fetch c for 2 rows"), "          1\n          2\n\n"));
    output(
        "update t set n = 20 where current of c\nfetch c\ndelete from t where current of c\nclose "
        "c");
    EXPECT_TRUE(contains(output("select n from t"), "-\n          1\n         20\n\n"));
    EXPECT_TRUE(fails("fetch c", "not open"));
}

TEST_F(EndToEnd, TheCatalogCommandsShowTheRealSchema) {
    // The apostrophe would end a string literal that held the name unescaped.
    output(
        "create table \"O'K\" (n integer not null)\ncreate index i on \"O'K\" (n)\n"
        "insert into \"O'K\" " +
        kNumbers + "select n from s limit 1234");
    EXPECT_TRUE(contains(output("list tables"), "\nO'K                TESTER   T "));
    EXPECT_TRUE(contains(output("list packages for system"), "\nSQLC2ALR NULLID "));
    EXPECT_TRUE(contains(output("describe select n from \"O'K\""), " 4               1   N"));
    EXPECT_TRUE(contains(output("query client"), "EXPLICIT"));

    // Must come before statistics are gathered: the row count shows as "-" until then, as 1234
    // after the update, and as 10 once RUNSTATS has followed the DELETE.
    EXPECT_TRUE(contains(output("reorgchk"), "\nTESTER   O'K                      - "));
    std::string report = output("reorgchk update statistics");
    EXPECT_TRUE(contains(report, "\nTESTER   O'K                   1234 ")) << report;
    EXPECT_TRUE(contains(report, "\nTESTER   I                    1234 ")) << report;
    output("delete from \"O'K\" where n > 10\nrunstats on table tester.\"O'K\"");
    EXPECT_TRUE(contains(output("reorgchk on table \"O'K\""), "O'K                     10 "));
}

TEST_F(EndToEnd, LongAndSignedNamesDoNotSpoilTheReorganizationCheck) {
    const std::string table = "a_table_with_a_long_name";
    output("create table " + table + " (a_column_with_a_long_name, \"B-2\")\ninsert into " + table +
           " values ('12345', '12')\ncreate index i on " + table +
           " (a_column_with_a_long_name)\ncreate index j on " + table +
           " (\"B-2\" desc, a_column_with_a_long_name)");
    std::string report = output("reorgchk update statistics");
    EXPECT_TRUE(contains(report, "_LON       1     0     1     1       17 ")) << report;
    EXPECT_TRUE(contains(report, "\nTESTER   I                       1     1     1     6 "))
        << report;
    EXPECT_TRUE(contains(report, "\nTESTER   J                       1     1     1     9 "))
        << report;
    EXPECT_TRUE(fails("reorgchk on table absent", "no such table: ABSENT"));
}

TEST_F(EndToEnd, FailuresAreExplained) {
    EXPECT_TRUE(fails("select * from absent",
                      "(SQLSTATE 42000): The statement cannot be run: no such table: absent"));
    EXPECT_TRUE(fails("connect to nowhere", "NOWHERE"));
    ScopedEnv password("VEK_PASSWORD", "wrong");
    EXPECT_TRUE(fails("connect to demo user tester", "The user name or the password is wrong."));
    output("connect reset");
    EXPECT_TRUE(fails("values (1)", "There is no database connection."));
}

TEST_F(EndToEnd, AnInterruptEndsALongQueryAndKeepsTheConnection) {
    Process printing(withErrors(kNumbers + "select n from s"));
    readToFirstRow(printing);
    printing.signal(SIGINT);
    std::string line;
    while (!(line = printing.readLine()).starts_with("vek:")) continue;
    EXPECT_TRUE(contains(line, "error -952")) << line;
    EXPECT_EQ(printing.wait(), 128 + SIGINT);

    // This one keeps the server busy for ever, so the interrupt has to travel there.
    pid_t serving = childrenOf(server.pid()).at(0);
    double idle = usageOf(serving).own;
    Process searching(withErrors(kNumbers + "select count(*) from s"));
    // Growing usage shows that the query has reached the server; a signal sent sooner could miss
    // the case meant here.
    ASSERT_TRUE(eventually([&] { return usageOf(serving).own > idle + 0.1; }));
    searching.signal(SIGINT);
    while (!(line = searching.readLine()).starts_with("vek:")) continue;
    EXPECT_TRUE(contains(line, "error -952")) << line;
    EXPECT_EQ(searching.wait(), 128 + SIGINT);

    // No CONNECT goes before this, so the answer shows that both interrupts left the connection in
    // place.
    EXPECT_TRUE(contains(output("values (42)"), " 42"));
}

TEST_F(EndToEnd, AQueryWhoseReaderGoesEndsQuietlyAndFreesItsTable) {
    // Here head leaves after two lines and breaks the pipe under an endless query. DROP TABLE then
    // needs the table to be free, and terminate runs only if the drop worked. The closing colon
    // gives the shell status 0, so the test rests on the empty error output.
    Outcome outcome = run({"sh", "-c", R"(
        "$0" connect to demo; "$0" "create table t as select 1 as m"
        "$0" "$1" | head -n 2; "$0" drop table t && "$0" terminate; :)",
                           nativePath("bin/vek"), kNumbers + "select n from s cross join t"});
    EXPECT_EQ(outcome.err, "");
}

TEST_F(EndToEnd, ACursorIsNotCalledClosedWhenItsConnectionHasEnded) {
    // The same CLOSE must name three causes in turn: a lost connection, no connection after the
    // reset, and on a new connection a cursor that is not open. OPEN is the first call to meet the
    // dead server, so its code differs.
    output("declare c cursor for values (1)");
    server.kill();
    EXPECT_TRUE(fails("open c", "error -30081 (SQLSTATE 08006): "));
    const char* ended =
        "vek: error -1224 (SQLSTATE 08006): The connection to the database server has ended.";
    EXPECT_TRUE(fails("close c", ended));
    EXPECT_TRUE(fails("fetch c", ended));

    server.start();
    output("connect reset");
    EXPECT_TRUE(fails("close c", "vek: error -1024 (SQLSTATE 08003): "));
    output("connect to demo");
    EXPECT_TRUE(fails("close c", "vek: cursor C is not open"));
}

TEST_F(EndToEnd, ACursorIsNotCalledOpenWhenItsConnectionHasEnded) {
    // The open cursor would be reason enough to refuse a second DECLARE, yet the lost connection
    // must be named instead. The VALUES in between is the call that finds the loss.
    output("declare c cursor with hold for values (1)\nopen c");
    server.kill();
    EXPECT_TRUE(fails("values (2)", "error -30081 (SQLSTATE 08006): "));
    EXPECT_TRUE(fails("declare c cursor for values (2)",
                      "vek: error -1224 (SQLSTATE 08006): The connection to the database server "
                      "has ended."));
    // On a new connection the cursor is still taken for open, until a CLOSE that the server
    // refuses lets it go.
    server.start();
    output("connect to demo");
    EXPECT_TRUE(fails("close c", "vek: error -501 (SQLSTATE 24000): "));
    EXPECT_EQ(output("declare c cursor for values (3)"), "The command succeeded.\n");
}

TEST_F(EndToEnd, AServerKilledInMidFetchGivesAnErrorAndNoCount) {
    Process query(withErrors(kNumbers + "select n from s"));
    readToFirstRow(query);
    server.kill();
    std::string line;
    while ((line = query.readLine()).starts_with(' ')) continue;
    // Rows are right-aligned and so begin with a blank. The empty line before a row count does
    // not, so if a count were printed the loop would stop there and this check would fail.
    EXPECT_TRUE(line.starts_with("vek: error -")) << line;
    EXPECT_EQ(query.wait(), 1);

    server.start();
    EXPECT_TRUE(contains(output("connect to demo\nvalues (42)"), " 42"));
}

}  // namespace
