// The statement run time and vekserv, through all three drivers.
#include <gtest/gtest.h>
#include <sys/time.h>

#include <csignal>

#include "common/scope_guard.h"
#include "sql_client.h"
#include "support/database_server.h"
#include "support/hex.h"
#include "vek/admin_client.h"
#include "vek/admin_statistics.h"
#include "vek/trace.h"

namespace {

using namespace sqlcode;

constexpr uint16_t kHeld = kFirstHeldSection;
// The recursion has no end of its own: what is appended must bring a LIMIT or be interrupted.
const std::string kNumbers = "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s) ";

// Each test gets a fresh server and a client that is already connected to it. The server is
// declared first, so it is destroyed after the client.
class Database : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(client.connect(), 0); }

    /// The client library keeps its connections for the life of the process: none may outlast
    /// this test's server.
    void TearDown() override {
        // The rollback leaves no open transaction in the way of the reset. Neither result is
        // checked, since a test may already have lost its connection; the state afterwards is what
        // counts.
        client.call(CallType::rollback);
        client.call(CallType::connect, static_cast<uint16_t>(ConnectCode::reset));
        EXPECT_EQ(connectionState(), connection_state::kUnconnected);
        // Removes the handler that `interrupting` leaves installed.
        signal(SIGALRM, SIG_DFL);
    }

    // A failed ASSERT leaves only this helper; the test is marked as failed but its body runs on.
    void prepare(std::initializer_list<std::string> statements) {
        for (const std::string& text : statements) {
            ASSERT_EQ(client.execute(text), 0) << text << ": " << sqlcaToken(client.ca, 0);
        }
        // Committed, so that a rollback in the test undoes only the test's own changes and a later
        // connect is not refused over these.
        ASSERT_EQ(client.call(CallType::commit), 0);
    }

    void makeNumbers(int count) {
        // The LIMIT stops the recursion: makeNumbers(3) gives the rows 1|row 1, 2|row 2 and 3|row
        // 3.
        prepare({"CREATE TABLE t (n INTEGER, label VARCHAR(20))",
                 kNumbers + "INSERT INTO t SELECT n, 'row ' || n FROM s LIMIT " +
                     std::to_string(count)});
    }

    // Lists the columns as type:length, for example "496:4 " for an INTEGER, without fetching a
    // row. On failure the result is the SQLCODE instead.
    std::string typesOf(const std::string& text) {
        Variables row;
        if (client.open(1, text, row) < 0) return std::to_string(client.ca.sqlcode);
        client.call(CallType::close, 1);
        std::string types;
        for (const sqlvar& column : std::span(&row.area()->sqlvar[0], row.area()->sqld)) {
            types += std::to_string(baseType(column)) + ":" + std::to_string(column.sqllen) + " ";
        }
        return types;
    }

    /// Interrupts again and again while `statement` runs, which would never end by itself.
    template <typename Statement>
    void interrupting(Statement statement) {
        signal(SIGALRM, [](int) { sqleintr_api(); });
        // First after 200 ms and then every 200 ms, so that several statements in a row are each
        // hit, whatever stage they have reached.
        itimerval often{{0, 200'000}, {0, 200'000}}, never{};
        setitimer(ITIMER_REAL, &often, nullptr);
        statement();
        // The timer must stop before control returns, or the next signal could end a statement
        // that is meant to finish.
        setitimer(ITIMER_REAL, &never, nullptr);
    }

    DatabaseServer server;
    SqlClient client;
};

// The first two checks read what the connect in SetUp left in ca.
TEST_F(Database, AFailedConnectSaysWhyAndKeepsTheOldConnection) {
    EXPECT_EQ(fieldText(client.ca.sqlerrp), "SQL02012");
    EXPECT_EQ(sqlcaToken(client.ca, 1), "TESTER");
    const std::pair<std::vector<std::string>, int> cases[] = {
        {{"demo", "tester", "wrong"}, kBadCredentials},
        {{"demo", "nobody", DatabaseServer::kPassword}, kBadCredentials},
        {{"demo", "tester", ""}, kPasswordNeeded},
        {{"other"}, kUnknownDatabase},
        {{"../demo"}, kUnknownDatabase},
    };
    for (const auto& [texts, code] : cases) EXPECT_EQ(client.connect(texts), code) << texts.back();
    // None of the failed connects has replaced the connection from SetUp, which still belongs to
    // TESTER.
    EXPECT_EQ(client.query("VALUES (USER)"), "TESTER;");

    server.setUser("anna", "eighteen-character");
    EXPECT_EQ(client.connect({"DEMO", "anna", "eighteen-character"}), 0);
    // Only the bare word USER stands for the user name; inside a literal it stays as it is, and in
    // a comment it does no harm.
    EXPECT_EQ(client.query("SELECT USER, 'USER' -- USER"), "ANNA|USER;");
    // Looks for a part of the password, so a copy stored in pieces would be noticed more easily.
    EXPECT_FALSE(contains(readFile(server.directory() + "/registry.sqlite"), "eighteen"));

    server.stop();
    EXPECT_EQ(client.connect(), kServerUnreachable);
    // Without this variable the server cannot even be looked up, which gives a different code from
    // a known server that does not answer.
    ScopedEnv noCell("DCE_DIRECTORY", std::nullopt);
    EXPECT_EQ(client.connect(), kDirectoryFailure);
}

TEST_F(Database, AStartNeedsABlockForItAllAndLeavesThePasswordOutOfTheTrace) {
    const std::string password = "eighteen-character";
    server.setUser("anna", password);
    // The image and its lengths, the user, the password, the database, the client word and the
    // start-up area.
    const size_t smallest = 2 + 272 + 20 + 4 + 18 + 4 + 8 + 37;
    TempDir directory;
    const std::string trace = directory.path("trace");
    // Declared before the two variables, so it runs after they are restored, and sqltinit then
    // reads the old environment again.
    ScopeGuard traceAsBefore([] { sqltinit(); });
    ScopedEnv file("VEK_TRACE", trace);
    ScopedEnv events("VEK_TRACE_EVENTS", "0x2010");
    sqltinit();

    auto connectWithBlocksOf = [&](size_t size) {
        // The block size is set for this one connect and is restored on return.
        ScopedEnv blockSize("VEK_IO_BLOCK_SIZE", std::to_string(size));
        return client.connect({"demo", "anna", password});
    };
    // One byte too few fails, and the error token names the size that would do. Exactly that size
    // succeeds below.
    EXPECT_EQ(connectWithBlocksOf(smallest - 1), kBlockTooSmall);
    EXPECT_EQ(sqlcaToken(client.ca, 0), std::to_string(smallest));
    EXPECT_TRUE(contains(readFile(trace), "error requester function 4 probe 10 \"I/O block size " +
                                              std::to_string(smallest - 1)));
    EXPECT_EQ(connectWithBlocksOf(smallest), 0);
    EXPECT_EQ(client.query("VALUES (USER)"), "ANNA;");

    std::string traced = readFile(trace);
    // Hex 016D is 365, the length computed above, so this shows that the start-up block was traced
    // at all. Without it, the missing password would prove nothing.
    EXPECT_TRUE(contains(traced, "data cpic function 51 probe 12 x'016D"));
    EXPECT_FALSE(contains(traced, password));
    std::string shownInHex = toHex(password);
    // The trace writes its hex digits in capitals, as in 016D; a search in small letters could
    // miss the password.
    for (char& digit : shownInHex) digit = static_cast<char>(toupper(digit));
    EXPECT_FALSE(contains(traced, shownInHex));
}

// Neither a new connect nor a disconnect may drop an open transaction. A release is accepted at
// once but takes effect with the commit.
TEST_F(Database, AConnectionDoesNotEndOverUncommittedChanges) {
    ASSERT_EQ(client.execute("CREATE TABLE t (n INT)"), 0);
    EXPECT_EQ(connectionState(), connection_state::kInTransaction);
    EXPECT_EQ(client.connect(), kUncommittedChanges);
    EXPECT_EQ(client.manage(ConnectionCode::disconnectAll), kUncommittedChanges);
    EXPECT_EQ(client.manage(ConnectionCode::releaseOne, {"other"}), kNotConnectedThere);
    EXPECT_EQ(client.manage(ConnectionCode::releaseOne, {"demo"}), 0);
    EXPECT_EQ(client.call(CallType::commit), 0);
    EXPECT_EQ(connectionState(), connection_state::kUnconnected);
    EXPECT_EQ(client.execute("DROP TABLE t"), kNotConnected);

    ASSERT_EQ(client.connect(), 0);
    // The table is there after the reconnect, so the commit that ended the connection did keep the
    // change.
    EXPECT_EQ(client.query("SELECT count(*) FROM tester.t"), "0;");
    EXPECT_EQ(client.call(CallType::connect, static_cast<uint16_t>(ConnectCode::reset)), 0);
    EXPECT_EQ(client.call(CallType::connect, static_cast<uint16_t>(ConnectCode::query)),
              kNotConnected);
}

// The row refers to a row 2 that does not exist. As the constraint is deferred, the INSERT
// succeeds and the commit finds the fault; the row is then gone but the connection stays usable.
TEST_F(Database, ACommitThatFailsEndsTheTransaction) {
    prepare({"CREATE TABLE t (n INT PRIMARY KEY, up REFERENCES t DEFERRABLE INITIALLY DEFERRED)"});
    ASSERT_EQ(client.execute("INSERT INTO t VALUES (1, 2)"), 0);
    EXPECT_EQ(client.call(CallType::commit), kRolledBack);
    EXPECT_EQ(connectionState(), connection_state::kConnected);
    EXPECT_EQ(client.query("SELECT * FROM t"), "");
}

TEST_F(Database, NoDefinitionSpoilsTheDatabaseForOthers) {
    makeNumbers(1);
    prepare({"CREATE VIEW v AS SELECT tester.t.n FROM\"TESTER\".t", "CREATE TABLE dbstat (n)",
             "CREATE TABLE pragma_table_xinfo (n)"});
    server.setUser("anna", "secret");
    ASSERT_EQ(client.connect({"demo", "anna", "secret"}), 0);
    EXPECT_EQ(client.query("SELECT * FROM v"), "1;");
    EXPECT_EQ(
        sqlustat_api("t", 0, nullptr, statistics::kBasic, statistics::kShareLevelC, &client.ca), 0);
    // The two columns are n and label from makeNumbers.
    EXPECT_EQ(client.query("SELECT count(*) FROM VODADO.SYSCOLUMNS WHERE TBNAME = 'T'"), "2;");
}

TEST_F(Database, APackageMustBeBoundWithItsToken) {
    auto drop = [&] {
        // Goes through `call` and not `execute`, which would bind the missing package by itself
        // and hide the error.
        return client.call(CallType::executeImmediate, 203, "DROP TABLE IF EXISTS t");
    };
    EXPECT_EQ(drop(), kPackageNotFound);
    EXPECT_EQ(sqlabind_util(&client.ca), 0);
    EXPECT_EQ(drop(), 0);
    client.usePackage("SQLC2ALR", "TOKEN002");
    // The name is bound but with the other token, so this counts as out of date and not as
    // missing.
    EXPECT_EQ(drop(), kPackageOutOfDate);
    client.usePackage("SQLC3ALR", "TOKEN003");
    // SQLC3ALR is not bound explicitly: the query meets the missing package, binds it and runs
    // again, so its own row is already in the result.
    EXPECT_EQ(client.query("SELECT NAME, BOUNDBY, TOTALSECT, ISOLATION FROM VODADO.SYSPLAN "
                           "WHERE CREATOR = 'NULLID' ORDER BY CREATOR, NAME"),
              "SQLC2ALR|TESTER  |203|CS;SQLC3ALR|TESTER  |203|RR;");
}

TEST_F(Database, ValuesOfEveryTypeComeBackBlockedAndUnblocked) {
    prepare(
        {"CREATE TABLE t (a SMALLINT, b INT, c BIGINT, d DECIMAL(7, 2), e DOUBLE, f CHAR(3), "
         "g VARCHAR(9), h DATE, i TIME, j TIMESTAMP, k LONG VARCHAR, l BLOB)",
         "INSERT INTO t VALUES (-32768, 2147483647, -9223372036854775807, -0.5, 1.25, 'x', '', "
         "'1996-03-14', '09:26:53', '1996-03-14 09:26:53.589793', 'long', x'41ff')",
         "INSERT INTO t (d) VALUES (12345.67), (NULL)"});
    // The length of a decimal packs precision and scale into two bytes: 1794 is 0x0702, for
    // DECIMAL(7, 2), and 4864 is 0x1300, the 19 digits without decimals that a BIGINT gets.
    EXPECT_EQ(
        typesOf("SELECT * FROM t"),
        "500:2 496:4 484:4864 484:1794 480:8 452:3 448:9 384:10 388:8 392:26 456:32700 448:18 ");
    // A read-only cursor can receive its rows in blocks, while one for update takes them singly.
    // Both ways must give the same text.
    for (std::string clause : {" FOR READ ONLY", " FOR UPDATE OF a"}) {
        EXPECT_EQ(client.query("SELECT * FROM t" + clause),
                  "-32768|2147483647|-9223372036854775807.|-00000.50|1.250000|x  ||1996-03-14|"
                  "09:26:53|1996-03-14 09:26:53.589793|long|A\xff;"
                  "NULL|NULL|NULL|+12345.67|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL;"
                  "NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL;");
    }

    Variables inputs;
    // Inputs are in the wire form of their type: fffe is -2 in big-endian order, and 01250d is the
    // packed decimal 01250 with a minus sign, which makes -12.50 at precision 5 and scale 2
    // (0x0502).
    inputs.add(500, 2, fromHex("fffe")).add(484, 0x0502, fromHex("01250d"));
    // The VARCHAR carries its length 0002 in front, the terminated string does not. Type 497 is
    // the nullable form of 496, and the indicator -1 makes the value NULL whatever its buffer
    // holds.
    inputs.add(448, 9, fromHex("0002 'ab'")).add(460, 9, "cd").add(497, 4, "", -1);
    EXPECT_EQ(client.query("SELECT ? || ' ' || ? || ? || ? || ' ' || typeof(?)", inputs.area()),
              "-2 -12.5abcd null;");
    EXPECT_EQ(client.query("SELECT ?"), std::to_string(kBadStatement));
}

TEST_F(Database, AnExpressionGetsATypeThatHoldsItsValues) {
    // Of the 1500 rows in the last query, only the final one is wide: 1500 << 40 is
    // 1649267441664000, and 1500 / 1500 * 99 + 1 asks for 100 letters, where integer division
    // gives 1 for the rows before it.
    makeNumbers(1500);
    // 1 << 40 does not fit 32 bits and so becomes a 19-digit decimal, while the count stays an
    // INTEGER.
    EXPECT_EQ(typesOf("SELECT count(*), avg(n), max(label), 1 << 40, NULL FROM t"),
              "496:4 480:8 448:18 484:4864 448:254 ");
    // The widest value comes after the rows that were looked at.
    EXPECT_TRUE(
        client
            .query(
                "SELECT iif(n < 1500, n, n << 40), printf('%.*c', n / 1500 * 99 + 1, 'x') FROM t")
            .ends_with(";+0001649267441664000.|" + std::string(100, 'x') + ";"));
}

TEST_F(Database, AValueThatDoesNotFitItsTypeIsNeverPassedOffAsWhole) {
    prepare({"CREATE TABLE t (n SMALLINT, d DECIMAL(3, 1), v VARCHAR(3))",
             "INSERT INTO t VALUES (1, 99.9, 'abcd'), (40000, 99.99, 'abc  '), ('x', 0, NULL)"});
    // SQLite stores any value in any column, so 40000 sits in a SMALLINT, whose limit is 32767.
    // The fetch must fail there and not wrap around.
    EXPECT_EQ(client.query("SELECT n FROM t"), "1;-9107");
    EXPECT_EQ(client.query("SELECT n FROM t WHERE v IS NULL"), "-9107");
    // 99.99 rounds to 100.0, which needs four digits where DECIMAL(3, 1) has three.
    EXPECT_EQ(client.query("SELECT d FROM t"), "+99.9;-9107");
    // Cutting 'abcd' to three letters is a loss and gives a warning; 'abc  ' loses only blanks and
    // gives none.
    EXPECT_EQ(client.query("SELECT v FROM t"), "abc +9101;abc;NULL;");
    prepare({"CREATE TABLE u (d DECIMAL(19, 2), v VARCHAR(3))",
             "INSERT INTO u VALUES (100.1 - 100, 'éé'), (0.126, ''), (1234567890123456.78, '')"});
    // The tiny binary error of 100.1 - 100 is no loss, but 0.126 rounded to 0.13 is. 'éé' takes
    // four bytes in UTF-8, so three bytes have room for one whole letter, and the second is
    // dropped and not split.
    EXPECT_EQ(client.query("SELECT * FROM u"),
              "+00000000000000000.10|é +9101;+00000000000000000.13| +9102;"
              "+01234567890123456.80| +9102;");

    for (std::string clause : {"", " FOR UPDATE"}) {
        Variables described, own;
        ASSERT_EQ(client.open(1, "SELECT v FROM t" + clause, described), 0);
        // Three bytes hold two letters and the terminator, so 'abcd' arrives as "ab". The type is
        // not nullable and has no indicator, which is why the NULL in the third row is an error.
        own.add(sqltype::kTerminatedString, 3);
        EXPECT_EQ(client.fetch(1, own), kValueCut);
        EXPECT_EQ(own.row(), "ab");
        client.fetch(1, own);
        EXPECT_EQ(client.fetch(1, own), kNullWithoutIndicator);
        client.call(CallType::close, 1);
    }
}

TEST_F(Database, StatementsRowsAndDescriptionsMayBeLongerThanABlock) {
    // 32700 is the full length of a LONG VARCHAR. The rows hold up to 65400 bytes of text, with
    // short ones between them to show that the next row is found again after a long one.
    std::string a(32700, 'a'), b(20000, 'b');
    prepare({"CREATE TABLE big (x LONG VARCHAR, y LONG VARCHAR)",
             "INSERT INTO big VALUES ('1', ''), ('" + a + "', '" + b + "'), ('2', ''), ('" + b +
                 "', ''), ('" + a + "', '" + a + "')"});
    EXPECT_TRUE(client.query("SELECT * FROM big") ==
                "1|;" + a + "|" + b + ";2|;" + b + "|;" + a + "|" + a + ";");

    std::string columns = "0", expected = "0";
    for (int i = 1; i < 800; ++i) {
        columns += "," + std::to_string(i);
        expected += "|" + std::to_string(i);
    }
    // With room for 3 entries the prepare still succeeds and reports in sqld that 800 are needed.
    // The describe then fills an area that is large enough.
    Variables tooFew(3), row(800);
    EXPECT_EQ(
        client.call(CallType::prepare, 1, ("SELECT " + columns).c_str(), nullptr, tooFew.area()),
        0);
    EXPECT_EQ(tooFew.area()->sqld, 800);
    ASSERT_EQ(client.call(CallType::describe, 1, nullptr, nullptr, row.area()), 0);
    row.allocate();
    // Opened by hand, because client.open would prepare the statement again.
    ASSERT_EQ(client.call(CallType::open, 1), 0);
    EXPECT_EQ(client.fetch(1, row), 0);
    EXPECT_EQ(row.row(), expected);
}

TEST_F(Database, CursorsRunSideBySideAndOnlyHeldOnesOutliveACommit) {
    makeNumbers(6000);
    Variables plain, held;
    ASSERT_EQ(client.open(1, "SELECT * FROM t", plain), 0);
    ASSERT_EQ(client.open(kHeld, "SELECT * FROM t ORDER BY n DESC", held), 0);
    // The section already has an open cursor, and this refusal must leave it usable: the loop goes
    // on fetching from it.
    EXPECT_EQ(client.call(CallType::open, 1), kCursorAlreadyOpen);
    for (int n = 1; n <= 6000; ++n) {
        if (n == 3000) {
            // Gives the commit a real change to write while the held cursor is in the middle of
            // its rows.
            EXPECT_EQ(client.execute("CREATE TABLE other (n INT)"), 0);
            EXPECT_EQ(client.call(CallType::commit), 0);
        }
        ASSERT_EQ(client.fetch(1, plain), n < 3000 ? 0 : kCursorNotOpen);
        ASSERT_EQ(client.fetch(kHeld, held), 0);
        ASSERT_EQ(held.row(), std::to_string(6001 - n) + "|row " + std::to_string(6001 - n));
    }
    // The commit came before the 3000th fetch, so 2999 is the last row the plain cursor delivered;
    // the failed fetches did not touch its buffers.
    EXPECT_EQ(plain.row(), "2999|row 2999");
    EXPECT_EQ(client.fetch(kHeld, held), kNoMoreRows);
    // Fetching past the end repeats the same code and does not close the cursor.
    EXPECT_EQ(client.fetch(kHeld, held), kNoMoreRows);
    EXPECT_EQ(fieldText(client.ca.sqlstate), "02000");

    EXPECT_EQ(client.execute("DELETE FROM t WHERE n > 10"), 0);
    EXPECT_EQ(client.ca.sqlerrd[kChangedRowsWord], 5990);
    EXPECT_EQ(client.call(CallType::rollback), 0);
    // Unlike a commit, a rollback closes held cursors too. It also brings back the 5990 deleted
    // rows.
    EXPECT_EQ(client.call(CallType::close, kHeld), kCursorNotOpen);
    EXPECT_EQ(client.query("SELECT count(*) FROM t"), "6000;");
}

TEST_F(Database, APositionedStatementChangesOnlyTheRowOfItsCursor) {
    makeNumbers(3);
    // The update below changes the key of an index that the cursor may be reading, so the row
    // moves from 1 to 11, ahead of the cursor.
    prepare({"CREATE INDEX by_n ON t (n)", "CREATE TABLE copy AS SELECT * FROM t"});
    Variables row, readOnly;
    ASSERT_EQ(client.open(12, "select n from t where n > 0 order by n for update of n", row), 0);
    ASSERT_EQ(client.open(13, "select n from t", readOnly), 0);
    // The cursor is open, but before the first fetch it stands on no row.
    EXPECT_EQ(client.execute("DELETE FROM t WHERE CURRENT OF SQLCUR12"), kNotPositioned);
    client.fetch(12, row);
    client.fetch(13, readOnly);
    // Cursor 13 has a row but was not opened for update. Cursor 14 was never opened, and cursor 12
    // stands on a row of t, not of copy.
    EXPECT_EQ(client.execute("DELETE FROM t WHERE CURRENT OF SQLCUR13"), kNotPositioned);
    EXPECT_EQ(client.execute("DELETE FROM t WHERE CURRENT OF SQLCUR14"), kCursorNotOpen);
    EXPECT_EQ(client.execute("DELETE FROM copy WHERE CURRENT OF SQLCUR12"), kNotPositioned);
    // Small letters and trailing blanks must not hide the WHERE CURRENT OF clause.
    EXPECT_EQ(client.execute("update t set n = n + 10 where current of SQLCUR12   "), 0);
    client.fetch(12, row);
    // The cursor has moved on to row 2, so that is the one deleted.
    EXPECT_EQ(client.execute("DELETE FROM t WHERE CURRENT OF SQLCUR12"), 0);
    EXPECT_EQ(client.fetch(12, row), 0);
    // The fetch before this gave row 3, and now the rows end: the updated row, now 11, is not met
    // a second time.
    EXPECT_EQ(client.fetch(12, row), kNoMoreRows);
    EXPECT_EQ(client.query("SELECT * FROM t ORDER BY n"), "3|row 3;11|row 1;");
    // A maximum belongs to no single row, so there is nothing a cursor could update.
    EXPECT_EQ(client.query("SELECT max(n) FROM t FOR UPDATE"), std::to_string(kBadStatement));
}

TEST_F(Database, ErrorsHaveACodeAStateAndTheEnginesText) {
    prepare({"CREATE TABLE t (n INT PRIMARY KEY)", "INSERT INTO t VALUES (1)"});
    const std::string outside = server.directory() + "/outside";
    // The cases cover engine errors, statements the server refuses and a DELETE without a match,
    // which is no error but code 100. The 80-letter table name shows that a long text is shortened
    // and ends in dots.
    const struct {
        std::string text;
        int code;
        std::string_view state, token;
    } cases[] = {
        {"DROP TABLE missing", kBadStatement, "42000", "no such table: missing"},
        {"INSERT INTO t VALUES (1)", kConstraintViolated, "23000", "t.n"},
        {"DELETE FROM t WHERE n = 2", kNoMoreRows, "02000"},
        {"DELETE FROM t WHERE n = 2; DROP TABLE t", kBadStatement, "42000", "one statement"},
        {" -- nothing", kBadStatement, "42000", "empty"},
        {"SELECT * FROM t", kBadStatement, "42000", "rows"},
        {"ATTACH '" + outside + "' AS o", kNotAllowed, "42000"},
        {"VACUUM INTO '" + outside + "'", kNotAllowed, "42000"},
        {"PRAGMA temp_store_directory = '/'", kNotAllowed, "42000"},
        {"INSERT INTO t SELECT load_extension('x')", kBadStatement, "42000", "not authorized"},
        {"BEGIN", kNotAllowed, "42000"},
        {"DELETE FROM vek_notes", kNotAllowed, "42000"},
        {"CREATE TABLE u (k REFERENCES vek_notes (kind))", kNotAllowed, "42000"},
        {"DROP TABLE " + std::string(80, 'x'), kBadStatement, "42000", "xx..."},
        {"DROP TABLE VODADO.SYSPLAN", kNotAllowed, "42000"},
    };
    // Without a transaction around it, nothing but the server's rules keeps a VACUUM from running.
    client.usePackage("SQLC6ALR", "NOCOMMIT");
    // Every case is expected to return a nonzero code and leave the data alone, so the order does
    // not matter and row 1 is still there at the end.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(client.execute(c.text), c.code);
        EXPECT_EQ(fieldText(client.ca.sqlstate), c.state);
        EXPECT_TRUE(contains(sqlcaToken(client.ca, 0), c.token)) << sqlcaToken(client.ca, 0);
    }
    // Neither ATTACH nor VACUUM INTO may have created its file before being refused.
    EXPECT_FALSE(fileExists(outside));
    // The DELETE is turned away as a query before it takes effect: the row is still there in the
    // next check.
    EXPECT_EQ(client.query("DELETE FROM t RETURNING n"), std::to_string(kBadStatement));
    EXPECT_EQ(client.query("SELECT * FROM t"), "1;");
}

TEST_F(Database, TheCatalogShowsTheSchemaAndWhatRunstatsGathered) {
    makeNumbers(2000);
    prepare({"CREATE INDEX by_n ON t (n)", "CREATE INDEX by_label ON t (label DESC, n)",
             "CREATE TABLE \"it's\" (k CHAR(2) NOT NULL PRIMARY KEY) WITHOUT ROWID",
             "CREATE VIEW v AS SELECT n FROM t"});
    const std::string tables =
        "SELECT CREATOR, NAME , TYPE, CARD,OVERFLOW, NPAGES > 5, CTIME > '2' "
        "FROM VODADO.SYSTABLES WHERE (CREATOR = USER) ORDER BY CREATOR, NAME";
    // Before statistics are gathered, CARD and OVERFLOW are -1. The creator is padded to eight
    // characters, hence the blanks.
    EXPECT_EQ(client.query(tables),
              "TESTER  |IT'S|T|-1|-1|0|1;TESTER  |T|T|-1|-1|0|1;TESTER  |V|V|-1|-1|0|1;");
    EXPECT_EQ(client.query("SELECT count(*) FROM VODADO.SYSTABLES WHERE CREATOR = 'VODADO'"), "4;");

    auto runstats = [&](const char* table, uint8_t option = statistics::kBasic) {
        return sqlustat_api(table, 0, nullptr, option, statistics::kShareLevelC, &client.ca);
    };
    // Table names may be quoted and qualified, and the apostrophe in IT'S must survive being put
    // into the server's own statements.
    EXPECT_EQ(runstats("\"TESTER\".\"T\""), 0) << sqlcaToken(client.ca, 0);
    EXPECT_EQ(runstats("\"IT'S\""), 0) << sqlcaToken(client.ca, 0);
    EXPECT_EQ(runstats("other.t"), kBadStatement);
    EXPECT_EQ(runstats("t", statistics::kAll), kNotAvailable);
    // Now 0 means a table that was counted and is empty, as opposed to -1 for the view, which was
    // not counted.
    EXPECT_EQ(client.query(tables),
              "TESTER  |IT'S|T|0|0|0|1;TESTER  |T|T|2000|0|1|1;TESTER  |V|V|-1|-1|0|1;");
    // In COLNAMES a minus marks a descending column and a plus an ascending one. The rows were
    // inserted in the order of n, so BY_N is fully clustered at 100, while BY_LABEL sorts the
    // labels backwards as text and gets 0.
    EXPECT_EQ(
        client.query("SELECT NAME, TBNAME, COLNAMES, COLCOUNT, NLEAF > 1, NLEVELS, CLUSTERRATIO, "
                     "FULLKEYCARD FROM VODADO.SYSINDEXES ORDER BY NAME"),
        "BY_LABEL|T|-LABEL+N|2|1|2|0|2000;BY_N|T|+N|1|1|2|100|2000;");
    // The labels of rows 1 to 2000 are 'row ' plus about 3.4 digits on average, which comes to 7.
    EXPECT_EQ(client.query("WITH JTAB(JSCHEMA,JNAME) AS (VALUES(TABLE_SCHEMA('T','TESTER'), "
                           "TABLE_NAME ('T','TESTER'))) SELECT NAME, AVGCOLLEN, NULLS FROM "
                           "VODADO.SYSCOLUMNS, JTAB WHERE (TBCREATOR = JTAB.JSCHEMA) AND "
                           "(TBNAME = JTAB.JNAME)"),
              "N|2|Y;LABEL|7|Y;");

    // A new table of the same name has no statistics, and its creator is whoever made it.
    prepare({"DROP TABLE t"});
    server.setUser("anna", "secret");
    ASSERT_EQ(client.connect({"demo", "anna", "secret"}), 0);
    prepare({"CREATE TABLE t (n INT)"});
    // The query filters by the current user, so this one row shows that the new table is ANNA's;
    // the -1 values show that the 2000 rows counted for the dropped table are forgotten.
    EXPECT_EQ(client.query(tables), "ANNA    |T|T|-1|-1|0|1;");
}

TEST_F(Database, AnInterruptEndsTheStatementAndKeepsTheConnection) {
    makeNumbers(1);
    // Once the last matching n is passed, the engine keeps counting without finding another row,
    // as it cannot know that none will follow.
    const std::string endless = kNumbers + "SELECT t.n FROM s CROSS JOIN t WHERE s.n <= ";
    interrupting([&] {
        // In the PREPARE, in the OPEN and in a later FETCH.
        EXPECT_EQ(client.query(kNumbers + "SELECT count(*) FROM s"), "-952");
        // The two matching rows do not show up in the result, because the interrupt comes before
        // the open has finished.
        EXPECT_EQ(client.query(endless + "2"), "-952");
        // Here enough rows match for the open to succeed, so some of them precede the code and
        // only the end of the text can be compared.
        EXPECT_TRUE(client.query(endless + "4000").ends_with("-952"));
    });
    // With nothing running, an interrupt is accepted and must not linger: the next long query runs
    // to its end.
    EXPECT_EQ(sqleintr_api(), 0);
    EXPECT_EQ(client.query(kNumbers + "SELECT max(n) FROM (SELECT n FROM s LIMIT 99999)"),
              "99999;");

    // The engine cannot undo an interrupted change alone.
    ASSERT_EQ(client.execute("DELETE FROM t"), 0);
    // No n is below 0, so the INSERT adds nothing and never ends. Interrupting it rolls back the
    // whole transaction, with the DELETE before it, and row 1 is back.
    interrupting([&] {
        EXPECT_EQ(client.execute(kNumbers + "INSERT INTO t SELECT n, '' FROM s WHERE n < 0"),
                  kRolledBack);
    });
    EXPECT_EQ(connectionState(), connection_state::kConnected);
    EXPECT_EQ(client.query("SELECT n FROM t"), "1;");
}

TEST_F(Database, AServerThatDiesInMidFetchGivesAnErrorAndKeepsOnlyWhatWasCommitted) {
    makeNumbers(6000);
    // Left uncommitted on purpose, so that the count after the restart shows whether it was
    // undone.
    ASSERT_EQ(client.execute("DELETE FROM t WHERE n = 1"), 0);
    Variables row;
    ASSERT_EQ(client.open(1, "SELECT * FROM t", row), 0);
    server.stop();
    // Rows the client has already received may still come out after the server is gone, so the
    // error appears only after some more fetches.
    while (client.fetch(1, row) == 0) {
    }
    EXPECT_EQ(client.ca.sqlcode, kCommunicationError);
    EXPECT_EQ(connectionState(), connection_state::kLost);
    // The first failure reports the broken communication; from then on the client simply counts as
    // not connected.
    EXPECT_EQ(client.fetch(1, row), kNotConnected);

    server.start();
    ASSERT_EQ(client.connect(), 0);
    // All 6000 rows are there: the committed ones survived the stop and the open DELETE did not.
    EXPECT_EQ(client.query("SELECT count(*) FROM t"), "6000;");
}

// Uses no fixture, since the settings belong to the client library and need no server.
TEST(ClientSettings, OnlyTheValuesThatHoldCanBeSet) {
    sqlca ca{};
    ClientSetting settings[] = {{setting::kConnectType, 0}, {setting::kType4, 0}};
    EXPECT_EQ(sqleqryc_api(settings, 2, &ca), 0);
    // The query overwrites the 0 with the value in force, which is why setting the same array
    // again is accepted.
    EXPECT_EQ(settings[0].value, 1);
    EXPECT_EQ(sqlesetc_api(settings, 2, &ca), 0);
    settings[0].value = 2;
    EXPECT_EQ(sqlesetc_api(settings, 2, &ca), kNotAvailable);
    // An unknown setting type is refused even when it is only asked for.
    settings[0].type = 0;
    EXPECT_EQ(sqleqryc_api(settings, 2, &ca), kNotAvailable);
}

}  // namespace
