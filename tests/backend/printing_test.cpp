// How results are laid out and printed.
#include "backend/sql/descriptor_area.h"
#include "harness.h"
#include "support/files.h"

/// Knows two kanji and a letter, because not every host has the converters.
int sqlocpcv(unsigned from, unsigned to, const void* source, size_t size, char* target,
             size_t* length) {
    EXPECT_EQ(std::pair(from, to), std::pair(13488U, 954U));
    std::string text = toHex({static_cast<const char*>(source), size});
    // Input other than these two samples converts to nothing. The length holds the room in the
    // target on entry and the bytes written on return, so the copy can't run past that room.
    std::string converted = fromHex(text == "6f225b57" ? "b4c1 bbfa" : text == "0041" ? "41" : "");
    *length = converted.copy(target, *length);
    return 0;
}

namespace {

constexpr int kDescribe = 11;
constexpr int kSelect = 57;
// Packs both numbers into one length, precision in the high byte and scale in the low one:
// decimal(5, 2) is 5 * 256 + 2 = 1282.
constexpr int decimal(int precision, int scale) { return precision * 256 + scale; }

class Printing : public BackEndTest {
protected:
    static Exchange select(const ScriptedQuery& query) {
        statements.willFind(query);
        return runCommand(kSelect, Image("q"));
    }

    struct Case {
        ScriptedColumn column;
        ScriptedValue value;
        std::string field;
    };

    /// Prints each value in front of a second column, which shows where its field ends.
    static void expectFields(std::initializer_list<Case> cases) {
        for (const Case& c : cases) {
            Exchange exchange = select({{c.column, {"E", 452, 1}}, {{c.value, "|"}}});
            ASSERT_EQ(exchange.sqlcode(), 0) << c.column.type;
            // Messages 0 to 3 are the reply, a blank line, the names and the dashes, so the first
            // row is message 4.
            EXPECT_EQ(exchange.sent.at(4).text(), c.field + " |\n") << c.column.type;
        }
    }
};

// An odd type number is the nullable form of the even one below it. A null prints as a dash, on
// the left for text and dates and on the right for numbers. The column name can widen a field: two
// characters under LONGER take 6 places.
TEST_F(Printing, ShowsEveryType) {
    // Widths come from type and length, not from the value: 3 bytes in hex need 2 * 3 + 3 = 9
    // places, decimal(5, 2) needs 5 digits, a sign and a point, so 7. Text stops at 8192. A packed
    // decimal ends in its sign, so 00050d with scale 2 is -0.50. Length prefixes count characters,
    // two bytes each for graphic types, and one that exceeds its column, such as 7fff for a length
    // of 2, is cut to the column.
    expectFields({
        {{"N", 384, 10}, "1996-03-14", "1996-03-14"},
        {{"N", 389, 8}, std::nullopt, "-       "},
        {{"N", 392, 26}, "1996-03-14 09:26:53.589793", "1996-03-14 09:26:53.589793"},
        {{"N", 452, 3}, "ab ", "ab "},
        {{"LONGER", 452, 2}, "ab", "ab    "},
        {{"N", 452, 0}, "", " "},
        {{"N", 452, 5, 0}, "ABCDE", "x'4142434445'"},
        {{"N", 449, 3, 0}, varcharValue(fromHex("00fe")), "x'00FE'  "},
        {{"N", 449, 3, 0}, std::nullopt, "-        "},
        {{"N", 448, 4}, varcharValue("ab"), "ab  "},
        {{"LONGER", 448, 2}, fromHex("7fff 'ab'"), "ab    "},
        {{"N", 456, 9000}, varcharValue(std::string(9000, 'l')), std::string(8192, 'l')},
        {{"N", 460, 4}, fromHex("'ab' 00 'x'"), "ab  "},
        {{"N", 476, 2}, fromHex("02 'ab'"), "ab"},
        {{"N", 476, 2}, fromHex("01 'ab'"), "a "},
        {{"N", 468, 2}, "aabb", "aabb"},
        {{"N", 464, 3}, fromHex("0001 'aabb'"), "aa    "},
        {{"N", 472, 5000}, fromHex("0001 'aa'"), "aa" + std::string(8190, ' ')},
        {{"N", 412, 2}, fromHex("00000001 'aabb'"), "aa  "},
        {{"N", 408, 1 << 30}, lobValue(std::string(32700, 'c')), std::string(8192, 'c')},
        {{"N", 404, 3}, lobValue("A"), "x'41'    "},
        {{"N", 496, 4}, integerValue(INT32_MIN), "-2147483648"},
        {{"N", 497, 4}, std::nullopt, "          -"},
        {{"LONGISH", 500, 2}, smallintValue(-5), "     -5"},
        {{"N", 480, 8}, floatValue(-150), "  -1.50000000000000E+002"},
        {{"N", 480, 4}, fromHex("3fc00000"), "  +1.50000000000000E+000"},
        {{"N", 484, decimal(5, 2)}, fromHex("00150c"), "   1.50"},
        {{"N", 484, decimal(5, 2)}, fromHex("00050d"), "  -0.50"},
        {{"N", 504, decimal(5, 2)}, fromHex("99999d"), "-999.99"},
        {{"N", 488, decimal(3, 0)}, fromHex("000c"), "   0."},
        {{"N", 485, decimal(3, 3)}, std::nullopt, "    -"},
    });
    EXPECT_EQ(allocations.live, 0);
}

TEST_F(Printing, NeverShowsAValueThatWasNotFetched) {
    // An empty scripted value leaves the column's storage unfilled; it has to print as zero or
    // blanks rather than as leftover bytes.
    expectFields({{{"N", 488, decimal(3, 0)}, "", "   0."}, {{"N", 408, 3}, "", "   "}});

    // Overrides the indicator after the fetch, while the value "old" is still in the row. An
    // indicator of -2 has to count as null too, so the text must not appear.
    statements.afterCall = [](const std::string& call, sqlda* area, sqlca&) {
        if (call.starts_with("FETCH")) *area->sqlvar[0].sqlind = -2;
    };
    expectFields({{{"N", 453, 3}, "old", "-  "}});
}

TEST_F(Printing, FollowsTheCountryAndTheBlobSwitch) {
    clpbGlob.decimal_point = ',';
    // Blanks and tabs around the 1 don't matter, but "11" further down doesn't count as the
    // switch. When it is on, a blob of 4 takes 4 places instead of the 11 that hex needs, and a
    // zero byte prints as a blank.
    ScopedEnv raw("VEKXBLOB", " 1\t");
    expectFields({
        {{"N", 484, decimal(5, 2)}, fromHex("00150c"), "   1,50"},
        {{"N", 480, 8}, floatValue(0.25), "  +2,50000000000000E-001"},
        {{"N", 404, 4}, lobValue(fromHex("'a' 00 'b'")), "a b "},
    });
    ScopedEnv other("VEKXBLOB", "11");
    expectFields({{{"N", 404, 1}, lobValue("a"), "x'61'"}});
}

TEST_F(Printing, LinesUpMultiByteText) {
    clpbGlob.locale.codepage = 954;
    // Each of these characters has two bytes but fills one place on the screen, while a kanji has
    // two bytes and fills two. Padding has to count places: the 8 bytes of half-width text fill 4
    // places and get 4 blanks, the 4 bytes of kanji fill 4 of 6 and get 2.
    const std::string halfWidth = fromHex("8eb1 8eb2 8eb3 8eb4");
    const std::string kanji = fromHex("b4c1 bbfa");
    expectFields({
        {{"N", 448, 8}, varcharValue(halfWidth), halfWidth + "    "},
        {{"N", 448, 6}, varcharValue(kanji), kanji + "  "},
        {{"N", 464, 3}, fromHex("0002 6f22 5b57"), kanji + "  "},
        {{"N", 468, 1}, fromHex("0041"), "A"},
        // Nothing to convert still takes the whole column.
        {{"N", 464, 3}, fromHex("0000"), "      "},
        {{"N", 412, 2}, fromHex("00000000"), "    "},
    });
    // The heading's column is 8 wide, from the bytes of the name, yet the name fills 4 places. It
    // therefore gets 4 blanks plus the separator before E, and 8 dashes below.
    EXPECT_EQ(select({{{halfWidth, 452, 1}, {"E", 452, 1}}}).text().substr(0, 27),
              "\n" + halfWidth + "     E\n-------- -\n");
}

TEST_F(Printing, MakesRoomForTextThatGrows) {
    clpbGlob.locale.codepage = 964;
    clpbGlob.expansion_factor = 3;
    std::string lengths;
    statements.afterCall = [&](const std::string& call, sqlda* area, sqlca&) {
        // The query has no rows, so a single FETCH reports the end and each column is recorded
        // once.
        if (!call.starts_with("FETCH")) return;
        for (int i = 0; i < area->sqld; ++i) {
            // A large object has 0 in the short length field. Its real length is in a second
            // entry, found one full set of columns later: column 6 of these 10 has it in entry 16.
            int length = area->sqlvar[i].sqllen != 0
                             ? area->sqlvar[i].sqllen.get()
                             : area->secondary[area->sqld + i].maxLength.get();
            lengths += std::to_string(area->sqlvar[i].sqltype) + ":" + std::to_string(length) + " ";
        }
    };
    select({{{"N", 452, 84},
             {"N", 453, 85},
             {"N", 448, 1333},
             {"N", 448, 1334},
             {"N", 456, 16384},
             {"N", 456, 16385},
             {"N", 408, 100},
             {"N", 408, 16385},
             {"N", 412, 20000},
             {"N", 404, 100}}});
    // Character lengths are tripled, and a result too long for its type moves to a larger one: 85
    // * 3 = 255 turns 453 into 457, 1334 * 3 = 4002 turns 448 into 456. Growth ends at 32700
    // bytes, which is 16350 graphic characters. The two columns of 16385 and the binary one keep
    // their lengths.
    EXPECT_EQ(lengths,
              "452:252 457:255 448:3999 456:4002 456:32700 456:16385 408:300 408:16385 412:16350 "
              "404:100 ");
}

TEST_F(Printing, KeepsWithinTheLine) {
    std::string halfWidth;
    while (halfWidth.size() < 8192) halfWidth += fromHex("8eb1");
    ScriptedQuery wide{std::vector<ScriptedColumn>(4, {"N", 456, 8192}),
                       {std::vector<ScriptedValue>(4, varcharValue(halfWidth))}};
    // Four columns would need 4 * 8192 bytes, 3 separators and a newline, 32772 in all. That
    // exceeds the line's 32767, so the fourth column is left out whole.
    EXPECT_EQ(select(wide).sent.at(4).text(), halfWidth + " " + halfWidth + " " + halfWidth + "\n");

    // With this code page each value fills 4096 places and gets 4096 blanks, so a column takes
    // 12288 bytes and even three no longer fit. The line is then cut, but must still end in its
    // newline.
    clpbGlob.locale.codepage = 954;
    std::string shifted = select(wide).sent.at(4).text();
    EXPECT_EQ(shifted.size(), 32767U);
    EXPECT_EQ(shifted.back(), '\n');
}

TEST_F(Printing, SizesTheAreaForTheStatement) {
    auto sizes = [](int count, int type) {
        statements.willFind({std::vector<ScriptedColumn>(count, {"N", type, 4})});
        Image parm = runCommand(kDescribe, Image("q")).parm();
        // The eight bytes are the area's size, its number of entries and its number of columns.
        // For 20 columns that is 0x380 = 16 + 20 * 44 = 896, then 20 and 20.
        return toHex(parm.bytes.substr(32776, 8)) +
               (contains(statements.takeLog(), "DESCRIBE 201") ? " again" : "");
    };
    EXPECT_EQ(sizes(20, 496), "0000038000140014");
    EXPECT_EQ(sizes(25, 496), "0000045c00190019 again");
    // Large objects need two entries a column, so 11 of them need 22. That exceeds the 20 of the
    // first attempt and forces a second DESCRIBE, although 11 plain columns would have fitted.
    EXPECT_EQ(sizes(11, 408), "000003d80016000b again");
}

TEST_F(Printing, CountsTheBytesOfEachAreaItSetsUp) {
    // The header and the entries, as the area's block holds them: 44 bytes an entry at home.
    constexpr int32_t kEntryBytes = sizeof(sqlvar);
    auto areaBytes = [](int entries) { return 16 + entries * kEntryBytes; };
    std::string areas;
    statements.afterCall = [&](const std::string& call, sqlda* area, sqlca&) {
        // Some calls pass no area, and there is nothing to measure for them.
        if (area == nullptr) return;
        areas += call.substr(0, call.find(' ')) + " " + std::to_string(area->sqln) + " ";
        EXPECT_EQ(area->sqldabc, areaBytes(area->sqln)) << call;
    };
    for (auto [count, type] : {std::pair{20, 496}, {25, 496}, {11, 408}}) {
        statements.willFind({std::vector<ScriptedColumn>(count, {"N", type, 4})});
        runCommand(kDescribe, Image("q"));
    }
    select({{{"N", 452, 1}}, {{"a"}}});
    // The first attempt has 20 entries; a larger area follows when the statement needs one. The
    // select fetches twice, once for its row and once to find the end.
    EXPECT_EQ(areas,
              "PREPARE 20 PREPARE 20 DESCRIBE 25 PREPARE 20 DESCRIBE 22 "
              "PREPARE 20 FETCH 20 FETCH 20 ");
}

TEST_F(Printing, GivesALengthPrefixedStringItsLengthByteAndItsCharacters) {
    select({{{"N", 477, 200}}, {{fromHex("02 'ab'")}}});
    const std::vector<size_t>& sizes = allocations.sizes;
    // One length byte plus 200 characters. A block of 202 would mean that a terminator or a
    // two-byte prefix had been counted as well.
    EXPECT_EQ(std::count(sizes.begin(), sizes.end(), 201), 1);
    EXPECT_EQ(std::count(sizes.begin(), sizes.end(), 202), 0);
}

TEST_F(Printing, DescribesColumns) {
    statements.willFind({{{"NAME", 449, 20}, {"PRICE", 485, decimal(9, 2)}}});
    EXPECT_EQ(runCommand(kDescribe, Image("q")).transcript(),
              "<reply 0>\n\n"
              "<1>Result columns\n\n"
              " Descriptor area: 896 bytes, 20 entries, 2 column(s)\n\n"
              " Type     Length     Name length   Name\n"
              " -------  ------  --------------   ------------------------------\n"
              " 449          20               4   NAME                          \n"
              " 485        9, 2               5   PRICE                         \n"
              "<last 1>\n");

    // The short length field can't carry a large object's length, so that column shows 0 and the
    // real length follows the name.
    statements.willFind({{{"TEXT", 408, 1000000}}});
    EXPECT_EQ(runCommand(kDescribe, Image("q")).sent.at(5).text(),
              " 408           0               4   TEXT                               1000000"
              "                        0                              \n");
}

TEST_F(Printing, RefusesAColumnThatItCannotHold) {
    for (const ScriptedColumn& odd :
         {ScriptedColumn{"ODD", 492, 8}, {"ODD", 496, 2}, {"ODD", 452, -1}}) {
        // The refused column stands between two good ones, so the check on live allocations also
        // covers what was set aside before the refusal.
        Exchange exchange = select({{{"A", 497, 4}, odd, {"B", 452, 1}}});
        EXPECT_EQ(exchange.transcript(), "<reply -3324>\n");
        EXPECT_TRUE(contains(exchange.reply().bytes, "ODD\xFF" + std::to_string(odd.type)));
        EXPECT_EQ(allocations.live, 0);
    }

    // Without a layout nothing caps a large object, and the size of this one would wrap to 2.
    statements.willFind({{{"HUGE", 412, INT32_MAX}}});
    sqlda* area = nullptr;
    // INT32_MAX characters of two bytes plus a 4-byte length make 4294967298, which is 2 in 32
    // bits. The call itself returns 0; the refusal shows in the SQLCA alone, so a caller has to
    // look there.
    EXPECT_EQ(clp_prep_sqlda(true, 202, "q", 0, &area, nullptr, nullptr, &commandSqlca()), 0);
    EXPECT_EQ(commandSqlca().sqlcode, -3324);
    // The area is the caller's to free even after a refusal.
    clp_free_sqlda_row(area);
}

TEST_F(Printing, CountsRowsAndWarnings) {
    const std::string heading = "\nN\n-\n";
    ScriptedQuery query{{{"N", 452, 1}}};
    Exchange empty = select(query);
    EXPECT_EQ(empty.transcript(),
              "<reply 0>\n" + heading + "\n<1>  0 row(s) selected.\n\n<last 0>\n<reply 100>\n");
    EXPECT_EQ(empty.reply().bytes.substr(at::kSqlstate, 5), "02000");

    query.rows = {{"a"}, {"b"}};
    // Codes are used up call by call. The first select takes one OPEN and three FETCH codes, for
    // a, b and the end; the second starts at the fourth FETCH code. Each thus meets 237 on opening
    // and 238 with row b, two warnings.
    statements.outcomes = {{"OPEN", {237, 237}}, {"FETCH", {0, 238, 0, 0, 238}}};
    EXPECT_EQ(select(query).text(),
              heading + "a\nb\n\n  2 row(s) selected, with 2 warning(s) not shown.\n\n");

    options().show_warnings = 1;
    std::string shown = select(query).transcript();
    EXPECT_TRUE(shown.starts_with("<reply 237>\n" + heading + "<1>The result")) << shown;
    EXPECT_TRUE(contains(shown, "\na\nb\n<1>The result")) << shown;
    EXPECT_TRUE(shown.ends_with("with 2 warning(s) shown above.\n\n<last 0>\n<reply 0>\n"))
        << shown;

    // An error after the first row keeps that row on the screen but drops the line with the row
    // count, and the final reply carries the error.
    statements.outcomes = {{"FETCH", {0, -952}}};
    EXPECT_EQ(select(query).transcript(), "<reply 0>\n" + heading + "a\n<last 0>\n<reply -952>\n");
}

}  // namespace
