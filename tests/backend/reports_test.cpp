// The configuration displays, QUERY CLIENT, and the lists of history, tablespaces and containers.

#include "admin_double.h"
#include "support/files.h"
#include "vek/admin_config.h"

namespace {

using Reports = AdminTest;

/// A server's configuration. Unless `values` says otherwise, a text is "text" and its token, and a
/// number is its token with the highest bit set.
struct Configuration {
    std::map<int, size_t> sizes;  ///< of all but the 16-bit values; above 4 for a text
    std::map<int, std::string> values;
    // The tokens of the latest call, in the order of the request. A command that asks twice leaves
    // just its second request here.
    std::string asked;

    // Plays the configuration call: it fills the caller's slots and checks that they are distinct
    // and do not overlap.
    void answer(std::span<ConfigEntry> entries) {
        // The map sorts the slots by address, which the overlap check at the end depends on.
        std::map<char*, size_t> slots;
        asked.clear();
        for (const ConfigEntry& entry : entries) {
            int token = entry.token;
            asked += std::to_string(token) + " ";
            // Token 200 gets no value and no slot check. The commands put it where they leave a
            // parameter out.
            if (token == 200) continue;
            size_t size = sizes.contains(token) ? sizes[token] : 2;
            // The token is part of each default value, so a number shown under the wrong label is
            // noticed: token 20 yields 0x8014.
            std::string value = size == 2   ? smallintValue(0x8000 + token)
                                : size == 4 ? integerValue(0x80000000 + token)
                                            : "txt" + std::to_string(token);
            if (values.contains(token)) value = values[token];
            // Copies at most `size` bytes and no terminating NUL, so the end of a short text has
            // to come from what the caller had in the slot.
            value.copy(static_cast<char*>(entry.value), size);
            EXPECT_TRUE(slots.emplace(static_cast<char*>(entry.value), size).second);
        }
        char* end = nullptr;
        // Each slot has to start at or behind the end of the one before. The exchange hands out
        // the old end and stores the new one: after a slot at 100 of size 4, the next may start at
        // 104 but not at 102.
        for (auto [start, size] : slots) EXPECT_GE(start, std::exchange(end, start + size));
    }
};

class ConfigDisplays : public AdminTest {
protected:
    // The two calls take their entries and count at different positions: arguments 2 and 1 for the
    // database, 1 and 0 for the manager.
    ConfigDisplays() {
        library.scripts["sqlfxdb"] = [this](const LibraryCall& call) {
            database.answer({call.pointer<ConfigEntry>(2), call.arguments[1]});
        };
        library.scripts["sqlfxsys"] = [this](const LibraryCall& call) {
            manager.answer({call.pointer<ConfigEntry>(1), call.arguments[0]});
        };
    }

    // Returns what follows the first "= " after the label, up to the end of the line. The blanks
    // around the label keep "Parameter 1" from matching "Parameter 12". The label has to be in the
    // report.
    static std::string valueOf(const std::string& label, const std::string& report) {
        size_t start = report.find("= ", report.find(" " + label + " ")) + 2;
        return report.substr(start, report.find('\n', start) - start);
    }

    Configuration database{{{9, 4},
                            {20, 1024},
                            {45, 4},
                            {46, 256},
                            {52, 4},
                            {54, 4},
                            {55, 4},
                            {56, 4},
                            {57, 4},
                            {90, 4},
                            {103, 1024},
                            {105, 1024},
                            {107, 1024},
                            {120, 18},
                            {121, 34}}};
    Configuration manager{
        {{7, 10},  {12, 4},   {13, 4},   {15, 4},   {17, 4},  {18, 4},   {19, 4},  {21, 4},
         {24, 15}, {25, 65},  {27, 216}, {28, 26},  {39, 17}, {42, 4},   {43, 4},  {44, 4},
         {47, 50}, {48, 52},  {49, 4},   {62, 17},  {63, 17}, {65, 216}, {66, 20}, {67, 9},
         {71, 6},  {74, 256}, {75, 256}, {76, 256}, {77, 32}, {80, 4},   {90, 4},  {91, 4},
         {92, 12}, {93, 66},  {94, 65},  {95, 65}},
        {{100, smallintValue(1)}, {42, fromHex("3fc00000")}}};
};

TEST_F(ConfigDisplays, ADatabaseInFull) {
    clpbGlob.srvtype_db = clp_srv_type::mira;
    EXPECT_EQ(runCommand(21, Image("SALES")).transcript(),
              expectedText("database_configuration.txt"));
    // One request for 57 entries, with the 200 among them, and it is made before the reply is
    // sent.
    EXPECT_EQ(statements.takeLog(), "sqlfxdb(P+0, 57, *, ca)\nreply\n");
    EXPECT_EQ(database.asked,
              "51 25 47 112 90 56 38 101 120 200 111 22 100 124 50 54 42 40 57 46 9 30 35 1 34 23 "
              "114 33 18 105 103 16 17 6 3 15 32 20 107 36 37 39 48 122 31 43 102 113 41 5 52 45 "
              "53 121 24 115 55 ");
    expectEndAtEveryFailedWrite([] { return runCommand(21); });
}

TEST_F(ConfigDisplays, TheManagerInFull) {
    clpbGlob.srvtype_inst = clp_srv_type::mira;
    EXPECT_EQ(runCommand(22).transcript(), expectedText("manager_configuration.txt"));
    EXPECT_EQ(manager.asked,
              "94 95 93 26 61 15 78 18 42 27 28 77 30 31 32 33 34 35 29 64 65 40 75 74 73 72 41 47 "
              "48 71 20 81 12 13 80 60 45 43 79 7 100 6 44 49 101 19 68 76 1 21 90 92 91 17 24 39 "
              "63 62 67 66 25 69 ");
    // Token 20 answered 0x8014, which is none of the values that have a word, so the display
    // traces it.
    EXPECT_EQ(library.traced, "48.4=8014 ");
    // Even a positive code, a warning, is answered with the reply alone and no display.
    library.outcomes["sqlfxsys"] = {1};
    EXPECT_EQ(runCommand(22).transcript(), "<reply 1>\n");
}

TEST_F(ConfigDisplays, ADatabaseLeavesOutWhatItsServerLacks) {
    // The first command fails once and asks again with fewer parameters, 200 standing where 57
    // was. The second fails both times, and its code becomes the reply.
    library.outcomes["sqlfxdb"] = {-5060, 0, -5060, -5060};
    EXPECT_TRUE(contains(labelsOf(runCommand(21)), " 100 46 112 111 113 114 115 36 "));
    EXPECT_TRUE(contains(database.asked, " 40 200 46 "));
    EXPECT_EQ(runCommand(21).transcript(), "<reply -5060>\n");

    // For this signature the shorter request is made although no call fails any more.
    copyText(clpbGlob.srv_signature, "sql02010");
    EXPECT_TRUE(contains(labelsOf(runCommand(21)), " 115 36 "));
    EXPECT_TRUE(contains(database.asked, " 40 200 46 "));
}

TEST_F(ConfigDisplays, TheManagersLinesDependOnNodeAndServer) {
    const struct {
        int node;
        int serverType;
        std::string signature;
        std::string labels;
    } cases[] = {
        {2, 6, "SQL02012",
         "- Configuration Node 101 66 64 65 39 63 62 40 1 41 67 - 28 73 74 75 76 77"},
        {2, 3, "SQL02012", "- Configuration Node 101 66 64 65 39 63 62 40 1 72 41 67 - 7 28 -"},
        {0, 4, "SQL02012",
         "- Configuration Node 101 45 42 6 66 64 65 Switches: 33 34 35 31 32 30 17 39 63 62 78 27 "
         "79 69 18 19 61 43 44 21 40 15 49 - 26 12 13 60 20 67 68 92 90 91 - - 94 95 93"},
        {3, 5, "SQL02010",
         "- Configuration Node 101 42 6 66 64 65 Switches: 33 34 35 31 32 30 17 39 63 62 78 27 79 "
         "69 18 19 21 40 15 1 49 41 26 12 13 60 20 67 68 28 73 74 75 76 77"},
        {7, 4, "SQL02012", "- Configuration Node 101 66 64 65 39 63 62 40 - 67 - - -"},
    };
    // The node type is part of the server's answer, while server type and signature come from the
    // back end's globals; all three are set before each display.
    for (const auto& c : cases) {
        manager.values[100] = smallintValue(c.node);
        clpbGlob.srvtype_inst = clp_srv_type(c.serverType);
        copyText(clpbGlob.srv_signature, c.signature);
        EXPECT_EQ(labelsOf(runCommand(22)), c.labels) << c.node;
    }
}

TEST_F(ConfigDisplays, ValuesThatReadAsWords) {
    // The path is 5 + 1018 = 1023 characters, the most that fits the slot of 1024 with its NUL.
    // The percent signs would be lost if the path were used as a format.
    const std::string path = "/%s%n" + std::string(1018, 'p');
    // The order matters, because a value set by one case stays for the later ones. Parameter 30
    // with value 0 defers to parameter 20 of the manager and shows its word in brackets: RESTART
    // at first, ACCESS once the case before the last has set parameter 20 to 1. The text of 18
    // characters fills its slot and leaves no room for a NUL. A password shows five stars whatever
    // its length, and nothing if it is empty.
    const struct {
        int code;
        int token;
        std::string value;
        std::string shown;
    } cases[] = {
        {21, 112, smallintValue(0), "NO"},
        {21, 23, smallintValue(0), "OFF"},
        {21, 113, smallintValue(0), "NO"},
        {21, 113, smallintValue(1), "DATABASE"},
        {21, 113, smallintValue(2), "TABLESPACE"},
        {21, 30, smallintValue(1), "ACCESS"},
        {21, 30, smallintValue(2), "RESTART"},
        {21, 30, smallintValue(0), "SYSTEM (RESTART)"},
        {21, 103, path, path},
        {21, 120, std::string(18, 'x'), std::string(18, 'x')},
        {22, 78, smallintValue(0), "SERVER"},
        {22, 78, smallintValue(1), "CLIENT"},
        {22, 44, integerValue(-1), "MIN_PRIV_MEM"},
        {22, 13, integerValue(-1), "MAXAGENTS"},
        {22, 80, integerValue(-1), "MAXAGENTS"},
        {22, 26, smallintValue(-1), "SYSTEM"},
        {22, 40, smallintValue(1), "YES"},
        {22, 73, smallintValue(1), "DCE"},
        {22, 93, "pw", "*****"},
        {22, 93, "", ""},
        {22, 20, smallintValue(1), "ACCESS"},
        {21, 30, smallintValue(0), "SYSTEM (ACCESS)"},
    };
    clpbGlob.srvtype_inst = clp_srv_type::garnet;
    for (const auto& c : cases) {
        (c.code == 21 ? database : manager).values[c.token] = c.value;
        EXPECT_EQ(valueOf("Parameter " + std::to_string(c.token), runCommand(c.code).text()),
                  c.shown);
    }
    // The first case leaves parameter 30 at its default 0x801e, which has no word and is traced.
    EXPECT_TRUE(library.takeTraced().starts_with("47.4=801e "));
    // The last case left parameter 30 at 0. When the manager cannot be asked, the word in brackets
    // is left out and the failure is traced as ffffffff.
    library.outcomes["sqlfxsys"] = {-1};
    EXPECT_EQ(valueOf("Parameter 30", runCommand(21).text()), "SYSTEM");
    manager.values[100] = smallintValue(7);
    EXPECT_EQ(valueOf("Node type", runCommand(22).text()), "unknown");
    EXPECT_EQ(library.traced, "47.2=ffffffff 48.2=0007 ");
}

TEST_F(Reports, QueryClient) {
    std::string values;
    library.scripts["sqleqryc_api"] = [&](const LibraryCall& call) {
        // The request is five pairs of 16-bit numbers, a type and a zero value, for the types 1,
        // 3, 5, 2 and 4. The display keeps this order.
        EXPECT_EQ(toHex({call.pointer(0), 20}), "0001000000030000000500000002000000040000");
        call.store(0, fromHex(values));
    };
    values = "0001 0002  0003 0002  0005 ffff  0002 0002  0004 0000";
    EXPECT_EQ(runCommand(42).transcript(),
              "<reply 0>\n\n"
              "<1>Settings of this client\n"
              " Connect type = 2\n"
              " Setting 3    = CONDITIONAL\n"
              " Setting 5    = 65535\n"
              " Setting 2    = STD\n"
              " Setting 4    = NONE\n"
              "<last 1>\n");
    EXPECT_EQ(statements.takeLog(), "sqleqryc_api(*, 5, ca)\nreply\n");

    values = "0001 0001  0003 0007  0005 0001  0002 0000  0004 0002";
    EXPECT_TRUE(
        contains(runCommand(42).text(),
                 "= 7??\n Setting 5    = 1\n Setting 2    = 0??\n Setting 4    = TWOPHASE\n"));
    // The call fails by its return value this time, and the display ends after the reply.
    library.result = -1;
    EXPECT_EQ(runCommand(42).transcript(), "<reply 0>\n");
}

/// A history whose scan has the handle 77.
class History : public AdminTest {
protected:
    // Scripts the opening call, which hands out the number of entries and the handle, and the
    // fetch, which follows the protocol for buffers that are too small.
    History() {
        library.scripts["sqluhops"] = [this](const LibraryCall& call) {
            // Each new scan starts at the first entry, so a test can run the command repeatedly.
            next = 0;
            call.store(3, smallintValue(entries.size()));
            call.store(4, smallintValue(77));
        };
        library.scripts["sqluhgne"] = [this](const LibraryCall& call) {
            Image entry = entries.at(next);
            // The caller states at offset 12 how many tablespaces its buffer has room for. The
            // script writes no more than that, 404 bytes and 20 for each.
            uint16_t slots = Image({call.pointer(2), 14}).get16(12);
            call.store(2, entry.put16(12, slots).bytes.substr(0, 404 + 20 * slots));
            // Moves on only if the whole entry fitted. Otherwise the 2165 below is reported and
            // the same entry comes again: with 11 tablespaces it needs 404 + 220 = 624 bytes.
            if (entry.get16(14) <= slots) return void(++next);
            commandSqlca().sqlcode = 2165;
        };
    }

    // Builds one entry with its number of tablespaces at offset 14 and their names from 404 on, 20
    // bytes apart. The blanks, tab and percent signs in the texts show whether they are trimmed
    // and printed as they are.
    static Image entry(const std::string& operation, int tablespaces) {
        Image image = Image(404 + 20 * tablespaces).put16(14, tablespaces).put(16, operation);
        image.put(18, "o").put(20, "seventeen letters").put(38, "t").put(40, "d");
        image.put(42, "earliest log").put(55, "l2").put(68, "id of a backup").put(83, "SALES");
        image.put(92, "ORDERS").put(111, std::to_string(tablespaces));
        image.put(117, " /backups/100%s \t").put(373, "weekly %n");
        for (int i = 0; i < tablespaces; ++i) {
            image.put(404 + 20 * i, " SPACE" + std::string(1, 'A' + i) + "           ??");
        }
        return image;
    }

    std::vector<Image> entries = {entry("x", 0), entry("L", 11), entry("y", 1)};
    size_t next = 0;
};

TEST_F(History, ListsEveryEntryAndGrowsItsBuffer) {
    EXPECT_EQ(runCommand(29).transcript(), expectedText("history.txt"));
    std::string fetch = "sqluhgne(77, 0, *, ca)\n";
    // Four fetches for three entries: the one with 11 tablespaces is fetched again into a larger
    // buffer.
    EXPECT_EQ(statements.takeLog(), "sqluhops(P+0, P+9, P+24, P+5e, P+60, 0, 0, ca)\nreply\n" +
                                        fetch + fetch + fetch + fetch + "sqluhcls(77, 0, ca)\n");
    expectEndAtEveryFailedWrite([] { return runCommand(29); });

    entries.clear();
    // The word at 0x62 changes the heading to that of a selection. A scan without entries still
    // gets its heading, count and closing line.
    EXPECT_EQ(runCommand(29, Image().put16(0x62, 1)).transcript(),
              "<reply 0>\n\n<1>History (a selection)\n<1>Entries found: 0\n<last 1>\n<reply 0>\n");
}

TEST_F(History, AFailedOrInsatiableFetchEndsTheList) {
    library.outcomes["sqluhgne"] = {0, 0, -902};
    EXPECT_TRUE(runCommand(29).transcript().ends_with("---\n<last 0>\n<reply -902>\n"));
    // The scan is closed after a failure too, but with a separate sqlca, so that the -902 survives
    // for the reply.
    EXPECT_TRUE(statements.takeLog().ends_with("sqluhcls(77, 0, *)\n"));

    for (int failing : {0, 2}) {
        allocations.failAfter = failing;
        EXPECT_EQ(runCommand(29).result, 1);
        EXPECT_TRUE(clpbGlob.stop_bp);
    }

    // Failing releases stop the back end just as failing allocations do. The switch is turned off
    // again for the runs that follow.
    allocations.releasesFail = true;
    EXPECT_EQ(runCommand(29).result, 1);
    allocations.releasesFail = false;

    int fetches = 0;
    library.scripts["sqluhgne"] = [&](const LibraryCall& call) {
        // Each fetch demands one tablespace more than the last, 11, then 12, then 13, so growing
        // the buffer to the latest demand would not catch up. The command has to give up by
        // itself.
        call.store(2, Image().put16(14, 10 + ++fetches).bytes);
    };
    EXPECT_TRUE(runCommand(29).transcript().ends_with("---\n<last 0>\n<reply 2165>\n"));
    EXPECT_LT(fetches, 100);
    EXPECT_EQ(allocations.live, 0);
}

class Tablespaces : public AdminTest {
protected:
    Tablespaces() {
        // Both kinds of list share the position `next`, so opening either one starts again at the
        // first record.
        auto open = [this](auto&) { next = 0; };
        // Makes a fetch that delivers one record per call from its own copy of the records. Behind
        // the last it sets 1014, which the lists take as their normal end.
        auto fetchFrom = [this](const std::vector<Image>& records) {
            return [this, records](const LibraryCall& call) {
                if (next == records.size()) return void(commandSqlca().sqlcode = 1014);
                call.store(2, records[next++].bytes);
                *call.pointer<uint32_t>(3) = 1;
            };
        };
        library.scripts = {
            {"sqlbotsq", open},
            {"sqlbotcq", open},
            {"sqlbftsq",
             fetchFrom({space(1, 0x01, 0), space(2, 0x30, 0x05), space(3, 0x10, 0xC3006000)})},
            {"sqlbftcq", fetchFrom({container(0, 0), container(1, 1), container(2, 9)})},
            {"sqlbgtss",
             [](auto& call) {
                 // Five 32-bit counts: 100, 90, 40, 50 and 45.
                 call.store(2, fromHex("00000064 0000005a 00000028 00000032 0000002d"));
             }},
        };
    }

    // Builds a tablespace record. The flags at 144 and the state at 164 are what differs between
    // the scripted spaces; the sizes between them are the same for all.
    static Image space(uint32_t id, uint32_t flags, uint32_t state) {
        Image image = Image().put32(0, id).put(8, "SPACE" + std::to_string(id)).put32(144, flags);
        return image.put32(148, 4096).put32(152, 32).put32(156, 16).put32(160, 3).put32(164, state);
    }

    // Builds a container record. The id appears twice, at 0 and again at 288, and the name
    // contains a "%s" that has to be printed as it is.
    static Image container(uint32_t id, uint32_t type) {
        Image image =
            Image().put32(0, id).put(16, "/data/%s" + std::to_string(id)).put32(276, type);
        return image.put32(280, 100).put32(284, 90).put32(288, id);
    }

    size_t next = 0;
};

TEST_F(Tablespaces, InDetail) {
    // The detail call for the third space fails with -290. The query is still closed, unlike after
    // the -2 in AListEndsEarly.
    library.outcomes["sqlbgtss"] = {0, 0, -290};
    EXPECT_EQ(runCommand(34, Image().put16(0, 1)).transcript(), expectedText("tablespaces.txt"));
    std::string log = statements.takeLog();
    EXPECT_TRUE(
        log.starts_with("sqlbotsq(ca, 0, *)\nreply\nsqlbftsq(ca, 1, *, *)\nsqlbgtss(ca, 1, *)\n"));
    EXPECT_TRUE(log.ends_with("sqlbctsq(ca)\n"));
    expectEndAtEveryFailedWrite([] { return runCommand(34, Image().put16(0, 1)); });
}

TEST_F(Tablespaces, ContainersInDetail) {
    // 70000 does not fit 16 bits, so the log shows whether the tablespace id is passed in full.
    EXPECT_EQ(runCommand(35, Image().put32(0, 70000).put16(4, 1)).transcript(),
              expectedText("containers.txt"));
    std::string log = statements.takeLog();
    EXPECT_TRUE(log.starts_with("sqlbotcq(ca, 70000, *)\nreply\nsqlbftcq(ca, 1, *, *)\n"));
    EXPECT_TRUE(log.ends_with("sqlbctcq(ca)\n"));
}

TEST_F(Tablespaces, AListEndsEarly) {
    library.outcomes = {{"sqlbotsq", {-1}}, {"sqlbgtss", {-2}}, {"sqlbftcq", {0, -3}}};
    EXPECT_EQ(runCommand(34).transcript(), "<reply -1>\n");
    EXPECT_TRUE(runCommand(34, Image().put16(0, 1))
                    .transcript()
                    .ends_with("database\n<last 0>\n<reply -2>\n"));
    EXPECT_TRUE(runCommand(35).transcript().ends_with("= type 0\n\n<last 0>\n<reply -3>\n"));
    // "sqlbct" begins the names of both closing calls. None is made after a failed open, a failed
    // detail call or a failed fetch.
    EXPECT_FALSE(contains(statements.takeLog(), "sqlbct"));

    // The hook raises the interrupt but returns 0, so the write itself succeeds. The list then
    // ends after its first space with a reply of 0, and here the query is closed.
    queues.beforeWrite = [] { return clpbGlob.interrupted = 1, 0; };
    EXPECT_TRUE(runCommand(34).transcript().ends_with("   no bit\n\n<last 1>\n<reply 0>\n"));
    EXPECT_EQ(statements.takeLog(), "sqlbotsq(ca, 0, *)\nsqlbftsq(ca, 1, *, *)\nsqlbctsq(ca)\n");
}

}  // namespace
