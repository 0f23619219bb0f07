// REORGCHK against a scripted catalog.

#include "admin_double.h"
#include "support/files.h"

namespace {

using Row = std::vector<ScriptedValue>;

// The values stand in the order of the columns that find() declares for the "OVERFLOW" query, and
// the schema is blank-padded to the eight bytes of its first column.
Row table(const std::string& name, int card, int overflow, int npages, int fpages) {
    return {"APP     ",           varcharValue(name),  integerValue(card), integerValue(overflow),
            integerValue(npages), integerValue(fpages)};
}

Row column(std::string type, int averageLength, const char* nulls = "N", int longLength = 0) {
    // Pads the type to the width of its eight-byte column: "CLOB" gains four blanks, "LONGVARG"
    // just fits.
    type.resize(8, ' ');
    return {type, smallintValue(averageLength), nulls, integerValue(longLength)};
}

// One row of the "NLEAF" query, with defaults that print as "1000 10 2 10 1000 81 48 18 -*-".
// Tests override single fields with designated initializers, which have to follow the order of
// declaration.
struct Index {
    std::string name = "BY_ID";
    std::string table = "ORDERS";
    std::string keys = "+ID";
    int keyCount = 1;
    int nleaf = 10;
    int nlevels = 2;
    int clusterRatio = 81;
    int fullKeyCard = 1000;
    // With -1 the report shows clusterRatio. A factor from 0 up replaces it as a percentage: 0.962
    // prints 96 although the ratio is 81.
    double clusterFactor = -1;

    // Lets an Index stand wherever a Row is expected, as in push_back and the lists assigned to
    // `indexes`. The order must match the eleven columns declared in find().
    operator Row() const {
        return {"DBA     ",
                varcharValue(name),
                "APP     ",
                varcharValue(table),
                varcharValue(keys),
                smallintValue(keyCount),
                integerValue(nleaf),
                smallintValue(nlevels),
                smallintValue(clusterRatio),
                integerValue(fullKeyCard),
                floatValue(clusterFactor)};
    }
};

class Reorgchk : public AdminTest {
protected:
    Reorgchk() {
        // Captures `this` and not the rows, so a test may change the vectors after construction
        // and the next query sees the change.
        statements.query = [this](const std::string& text) { return find(text); };
    }

    // Picks the answer by a word in the statement. The first match wins, so the order of the tests
    // matters for a text that holds two of the words.
    ScriptedQuery find(const std::string& text) const {
        const ScriptedColumn c8{"", 452, 8}, flag{"", 452, 1}, name{"", 448, 320};
        const ScriptedColumn i16{"", 501, 2}, i32{"", 496, 4}, real{"", 481, 8};
        if (contains(text, "NQUANTILES")) return {{c8, name, i16, i16, real}, statistics};
        if (contains(text, "OVERFLOW")) return {{c8, name, i32, i32, i32, i32}, tables};
        if (contains(text, "COLTYPE")) return {{c8, i16, flag, i32}, columns};
        if (contains(text, "NLEAF")) {
            return {{c8, name, c8, name, name, i16, i32, i16, i16, i32, real}, indexes};
        }
        // The row count of an index's table: 0 if the text names EMPTY, which turns that index's
        // line into dashes, else 1000.
        if (contains(text, "SELECT CARD")) {
            return {{i32}, {{integerValue(contains(text, "EMPTY") ? 0 : 1000)}}};
        }
        // Average length and nullability of one key column. The key size in the report is their
        // sum plus one for a nullable column: EIGHTEEN_CHARACTER and ID give 19 + 1 + 10 = 30.
        if (text.ends_with("'ID')")) return {{i16, flag}, {{smallintValue(10), "N"}}};
        if (text.ends_with("'NEW')")) return {{i16, flag}, {{smallintValue(-1), "Y"}}};
        if (text.ends_with("'EIGHTEEN_CHARACTER')") || text.ends_with("'ID-+2')") ||
            text.ends_with("'UNIT-PRICE+TAX')")) {
            return {{i16, flag}, {{smallintValue(19), "Y"}}};
        }
        // A column without a row, such as ABSENT, leaves the key size unknown.
        return {{i16, flag}};
    }

    /// The first line of the table report, behind the names.
    std::string tableLine() { return runCommand(48).sent.at(1).text().substr(28); }

    std::vector<Row> statistics;
    std::vector<Row> tables = {table("ORDERS", 1000, 0, 10, 10)};
    // These two columns make a row of 4 + 16 bytes plus 10 of overhead, so the 1000 rows of ORDERS
    // are reported as 30000 bytes.
    std::vector<Row> columns = {column("INTEGER", 4), column("VARCHAR", 16)};
    std::vector<Row> indexes = {Index{}};
};

TEST_F(Reorgchk, TheWholeReport) {
    tables.push_back(table("EMPTY", 0, 0, 0, 1));
    indexes.push_back(Index{.name = "BY_NAME",
                            .keys = "-EIGHTEEN_CHARACTER+ID",
                            .keyCount = 2,
                            .clusterFactor = 0.962});
    indexes.push_back(Index{.name = "UNUSED", .table = "EMPTY"});
    Exchange report = runCommand(48);
    EXPECT_EQ(report.transcript(),
              "<reply 0>\n"
              "APP      ORDERS                1000     0    10    10    30000   0  82 100 --- \n"
              "APP      EMPTY                    -     -     -     -        -   -   -   - --- \n"
              "<last 0>\n<reply 100>\n"
              "Indexes of APP.ORDERS\n"
              "DBA      BY_ID                1000    10     2    10   1000   81   48   18 -*- \n"
              "DBA      BY_NAME              1000    10     2    30   1000   96   97    9 --- \n"
              "Indexes of APP.EMPTY\n"
              "DBA      UNUSED                  -     -     -     -      -    -    -    - --- \n"
              "<last 0>\n<reply 0>\n");
    EXPECT_EQ(report.parm().get32(100), 3U);
    // The closing message still carries the text of the line before it. The transcript prints just
    // its mark, so the two messages are compared here.
    EXPECT_EQ(report.sent[3].text(), report.sent[2].text());

    std::string log = statements.takeLog();
    EXPECT_TRUE(contains(log,
                         "(CREATOR = USER) AND (TYPE = 'T') ORDER BY CREATOR, NAME\n"
                         "CLOSE 201\nOPEN 201\nFETCH 201\nPREPARE 202 WITH"));
    // The inner statement 202 is closed before the next table is fetched through 201, and the
    // commit comes after both are closed.
    EXPECT_TRUE(log.ends_with("FETCH 202\nCLOSE 202\nFETCH 201\nCLOSE 201\nCOMMIT 0\n"));
    expectEndAtEveryFailedWrite([] { return runCommand(48); });
}

TEST_F(Reorgchk, MeasuresOfTables) {
    // The first two rows sit on both sides of two limits: 4 overflow rows in 100 pass and 5 are
    // flagged, 81 used pages in 100 pass and 80 are flagged. The next two do the same for the
    // middle measure, 71 against 70. With one page that measure is a dash and is not flagged. The
    // large table needs 123456789 * 30 bytes, more than 32 bits with a sign can hold, and its
    // middle measure stops at 100.
    const std::pair<Row, std::string> cases[] = {
        {table("T", 100, 4, 81, 100), "    100     4    81   100     3000   4   0  81 -*- \n"},
        {table("T", 100, 5, 80, 100), "    100     5    80   100     3000   5   0  80 *** \n"},
        {table("T", 96, 0, 2, 2), "     96     0     2     2     2880   0  71 100 --- \n"},
        {table("T", 95, 0, 2, 2), "     95     0     2     2     2850   0  70 100 -*- \n"},
        {table("T", 1, 0, 1, 1), "      1     0     1     1       30   0   - 100 --- \n"},
        {table("T", 123456789, 0, 99999, 100000),
         "1.2e+08     0 99999 1e+05 3.70e+09   0 100  99 --- \n"},
        {table("T", 1, 0, 0, 0), "      -     -     -     -        -   -   -   - --- \n"},
        {table("T", 1, INT32_MAX, 1, 1), "      -     -     -     -        -   -   -   - --- \n"},
    };
    for (const auto& [row, line] : cases) {
        tables = {row};
        EXPECT_EQ(tableLine(), line);
    }
}

TEST_F(Reorgchk, RowSizes) {
    // Each sum leaves out the 10 bytes of overhead. An unmeasured long column counts 28, one more
    // if nullable, while a measured one counts its average. Large objects go by their longest
    // length, not the average: 1024 still gives 72, and 1025 already gives 96.
    const std::pair<std::vector<Row>, int> cases[] = {
        {{column("longvar", -1), column("LONGVARG", -1, "Y"), column("LONGVAR", 3)}, 28 + 29 + 3},
        {{column("CLOB", 7, "Y", 1 << 20)}, 169},
        {{column("BLOB", -1, "N", 1024), column("DBCLOB", -1, "N", 1025)}, 72 + 96},
        {{column("BLOB", -1, "N", INT32_MAX)}, 316},
    };
    // With a single row the table's size equals the size of that row.
    tables = {table("T", 1, 0, 1, 1)};
    for (const auto& [rows, bytes] : cases) {
        columns = rows;
        // Position 26 lies in the size field, behind four counts that take 25 characters; stoi
        // skips the blanks that remain.
        EXPECT_EQ(std::stoi(tableLine().substr(26)), bytes + 10);
    }

    // The unmeasured column stands between two measured ones, so neither the first nor the last
    // column alone can decide the result.
    columns = {column("CHAR", 5, "Y"), column("CHAR", -1), column("CHAR", 5)};
    EXPECT_EQ(tableLine(), "      -     -     -     -        -   -   -   - --- \n")
        << "a column that was never measured leaves the size unknown";
}

TEST_F(Reorgchk, MeasuresOfIndexes) {
    const std::string none = "     -     -     -     -      -    -    -    - --- \n";
    const std::string twoColumns = "  1000    10     2    30   1000   81   97    9 --- \n";
    // Plus and minus signs separate the key columns but may also be part of a name, so the list
    // has to be split by looking names up until keyCount of them fit. "+ID-ID-+2" with two columns
    // is ID and "ID-+2", again 30 bytes. The cases that give `none` have a column that is
    // unmeasured or absent, too few names, or statistics out of range.
    const std::pair<Index, std::string> cases[] = {
        {{.nleaf = 9, .clusterRatio = 80}, "  1000     9     2    10   1000   80   54   18 *-- \n"},
        {{.nlevels = 3, .fullKeyCard = 500},
         "  1000    10     3    10    500   81   29 6144 -** \n"},
        {{.nleaf = 1, .nlevels = 1, .clusterFactor = 0.805},
         "  1000     1     1    10   1000   81    -    - --- \n"},
        {{.keys = "-UNIT-PRICE+TAX+ID", .keyCount = 2}, twoColumns},
        {{.keys = "+ID-ID-+2", .keyCount = 2}, twoColumns},
        {{.keys = "+NEW+ID", .keyCount = 2}, none},
        {{.keys = "+ABSENT+ID", .keyCount = 2}, none},
        {{.keyCount = 2}, none},
        {{.nlevels = -1}, none},
        {{.nleaf = 0}, none},
        {{.nlevels = 9}, none},
        {{.nlevels = 30000}, none},
        {{.clusterFactor = 1e30}, none},
    };
    // Without table lines the first index line is message 4, after the reply, the closing line,
    // the second reply and the heading.
    tables.clear();
    for (const auto& [index, line] : cases) {
        SCOPED_TRACE(index.keys);
        // The second index shows that a line of dashes does not end the report.
        indexes = {index, Index{.name = "NEXT"}};
        Exchange report = runCommand(48);
        EXPECT_EQ(report.sent.at(4).text().substr(28), line);
        EXPECT_TRUE(contains(report.text(), "NEXT"));
    }
}

TEST_F(Reorgchk, NamesStayInsideTheirLiterals) {
    tables = {table("O'NEIL", 1, 0, 1, 1)};
    // Each of the 128 quotes is doubled, so the literal grows to 256 characters, twice the length
    // of the name.
    indexes = {Index{.table = std::string(128, '\''), .keys = "+A'B"}};
    runCommand(48, Image().put32(4, 3).put(70, "S'").put(79, "x') OR ('%s"));
    std::string log = statements.takeLog();
    EXPECT_TRUE(
        contains(log, "(TABLE_SCHEMA('x'') OR (''%s','S'''), TABLE_NAME('x'') OR (''%s','S''')))"));
    EXPECT_TRUE(contains(log, "(TABLE_SCHEMA('O''NEIL','APP'), TABLE_NAME ('O''NEIL','APP')))"));
    EXPECT_TRUE(contains(log, "TABLE_NAME('" + std::string(256, '\'') + "','APP')))"));
    EXPECT_TRUE(contains(log, "AND (NAME = 'A''B')\n"));
}

TEST_F(Reorgchk, MultiByteNamesKeepTheColumnsInLine) {
    clpbGlob.locale.codepage = 954;
    tables = {table("\x8E\xB1\x8E\xB2", 0, 0, 0, 0)};
    // Two bytes of one character and six blanks fill the eight-byte column. In the report the
    // padding counts characters, not bytes: the 38 bytes compared below are 35 positions, 28 for
    // the names and 7 for the first number, because three characters take two bytes each.
    tables[0][0] = "\x8E\xB1      ";
    EXPECT_EQ(runCommand(48).sent.at(1).text().substr(0, 38),
              "\x8E\xB1        \x8E\xB1\x8E\xB2                       -");
}

TEST_F(Reorgchk, RunstatsRenewsTheKindsOfStatisticsThatExist) {
    auto row = [](const std::string& name, int quantiles, int frequent,
                  const ScriptedValue& factor) {
        return Row{"APP     ", varcharValue(name), smallintValue(quantiles),
                   smallintValue(frequent), factor};
    };
    // The four rows cover the four options. A count other than -1 means that distribution
    // statistics exist, and a factor that is neither -1 nor null means detailed index statistics.
    // Zero counts as existing, so A has both and gets 'A'; only the factor gives 'Y', only a count
    // 'E', neither 'B'.
    statistics = {row("A", 0, -1, floatValue(0)), row("B\"", -1, -1, floatValue(0.5)),
                  row("C", -1, 3, floatValue(-1)), row("D", -1, -1, std::nullopt)};
    std::string updated;
    library.scripts["sqlustat_api"] = [&](const LibraryCall& call) {
        updated += call.pointer(0) + std::string{' ', char(call.arguments[3]), ' '};
    };
    EXPECT_TRUE(runCommand(48, Image().put32(0, 1).put32(4, 2))
                    .transcript()
                    .starts_with("<reply 0>\n<reply 100>\nAPP"));
    // The exchange empties `updated`, so the later check sees just the calls of the second
    // command. The quote in B" is doubled inside the delimited name.
    EXPECT_EQ(std::exchange(updated, ""), R"("APP"."A" A "APP"."B""" Y "APP"."C" E "APP"."D" B )");
    EXPECT_TRUE(contains(statements.takeLog(), "sqlustat_api(P+c, 0, 0, 65, 67, ca)"));

    library.outcomes["sqlustat_api"] = {-551};
    EXPECT_EQ(runCommand(48, Image().put32(0, 1).put32(4, 3).put(12, "app.a")).transcript(),
              "<reply 0>\n<reply -551>\n");
    // A table named by the caller is passed on as it was typed, without quotes or upper case.
    EXPECT_EQ(updated, "app.a A ");
    std::string log = statements.takeLog();
    EXPECT_TRUE(contains(log.substr(log.find("UNION")), "(T.CREATOR=JTAB.JSCHEMA)"))
        << "a table of the same name in another schema must not choose the option";
}

TEST_F(Reorgchk, FailuresEndTheCommand) {
    for (const char* call : {"PREPARE 201", "OPEN 201", "FETCH 201", "PREPARE 202", "FETCH 202"}) {
        statements.outcomes = {{call, {-902}}};
        EXPECT_EQ(runCommand(48).transcript(), "<reply 0>\n<last 0>\n<reply -902>\n") << call;
        EXPECT_TRUE(statements.takeLog().ends_with("ROLLBACK 0\n"));
    }
    // Lets one more allocation succeed in each round. The countdown turns negative when the
    // failure strikes; the loop ends with the first run that finishes with the countdown unspent.
    for (int failing = 0; allocations.failAfter < 0; ++failing) {
        // A failed run leaves this flag set, so it has to be cleared before the next one.
        clpbGlob.stop_bp = 0;
        allocations.failAfter = failing;
        int result = runCommand(48).result;
        ASSERT_EQ(result, allocations.failAfter < 0 ? 1 : 0) << failing;
        ASSERT_EQ(clpbGlob.stop_bp, result);
        ASSERT_EQ(allocations.live, 0);
    }

    // From here on each outcome carries this server signature, for which the command sends no
    // report and sets the word at offset 8.
    statements.afterCall = [](auto&, sqlda*, sqlca& outcome) {
        padText(outcome.sqlerrp, "HST01000");
    };
    Exchange refused = runCommand(48);
    EXPECT_EQ(refused.transcript(), "<reply 0>\n");
    EXPECT_EQ(refused.parm().get32(8), 1U);
}

}  // namespace
