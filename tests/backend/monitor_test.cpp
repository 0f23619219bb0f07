// The monitor's switches, application lists and snapshots.

#include "admin_double.h"
#include "support/files.h"

namespace {

/// A monitor record, 8 bytes longer than its fields need. Each word holds its own offset.
struct Record : Image {
    // The own size and the type are written after the loop, which would overwrite them.
    // Record('1', 120) has 128 bytes, and its word at 112 reads 112, so a printed value tells
    // which offset it was taken from.
    Record(char type, size_t size) : Image(size + 8) {
        for (size_t offset = 0; offset < bytes.size(); offset += 4) put32(offset, offset);
        put32(0, bytes.size()).put8(4, type);
    }

    /// Fills text fields, given as {offset, size}, with their offset, dots and a last '$'.
    Record& texts(std::initializer_list<std::pair<size_t, size_t>> fields) {
        for (auto [offset, size] : fields) {
            std::string text = std::to_string(offset);
            text.resize(size - 1, '.');
            put(offset, text + "$");
        }
        // Returns a Record, whereas the put functions come from Image; in a chain, texts therefore
        // has to come first.
        return *this;
    }
};

Image application() {
    Record record('3', 1108);
    record.texts({{28, 20},  {48, 32},  {80, 4},    {84, 20},  {104, 20},  {124, 20}, {144, 20},
                  {164, 20}, {184, 20}, {204, 256}, {516, 32}, {548, 4},   {708, 20}, {728, 20},
                  {748, 20}, {880, 20}, {900, 20},  {920, 20}, {1020, 20}, {1040, 32}});
    record.put32(12, 2).put32(496, 3).put32(500, 4).put32(672, 1).put32(676, 5).put32(772, 6);
    // The word at 684 is the length of the statement text that follows the record; 0 means that
    // none follows.
    return record.put16(1076, 7).put16(1078, 8).put16(1080, 1080).put32(684, 0);
}

// The word at 8 says how many entries follow the header, and the caller has to append that many.
Image tableHeader(char type, uint32_t entries) {
    return Record(type, 324).texts({{28, 20}, {48, 20}, {68, 256}}).put32(8, entries);
}

// Here the number of lock holders that follow stands at 16.
Image lockedDatabase(uint32_t applications) {
    return Record('7', 320).texts({{24, 20}, {44, 20}, {64, 256}}).put32(16, applications);
}

// The word at 24 is the number of lock records that follow this holder.
Image lockHolder(uint32_t locks) {
    Record record('?', 276);
    record.texts({{36, 32},
                  {68, 4},
                  {72, 20},
                  {92, 20},
                  {148, 32},
                  {180, 4},
                  {216, 20},
                  {236, 20},
                  {256, 20}});
    return record.put32(12, 2).put32(24, locks).put32(140, 4);
}

/// One record of each type with all that belongs to it.
std::string everyRecord() {
    Image table = Record('?', 100).texts({{60, 20}, {80, 20}}).put32(12, 3);
    Image lock = Record('?', 120)
                     .texts({{60, 20}, {80, 20}, {100, 20}})
                     .put32(12, 1)
                     .put32(16, 2)
                     .put32(20, 0);
    // The counts match what is appended: 9 is the length of "VALUES 1\n", two tables follow the
    // first header and one entry the second. Of the two lock holders, the first has two locks and
    // the second has none.
    return Record('1', 120).put32(100, 2).bytes +
           Record('2', 660).texts({{8, 20}, {28, 20}, {48, 256}}).bytes +
           application().put32(684, 9).bytes + "VALUES 1\n" + tableHeader('5', 2).bytes +
           table.bytes + table.bytes + tableHeader('B', 1).bytes +
           Record('?', 112).texts({{8, 20}}).bytes + lockedDatabase(2).bytes + lockHolder(2).bytes +
           lock.bytes + lock.bytes + lockHolder(0).put32(28, 0).put32(132, 0).bytes;
}

class Monitor : public AdminTest {
protected:
    // The scripts read the members when they are called, so a test can change records, collected
    // or size between two commands.
    Monitor() {
        collected.put32(32, 3).put32(36, 86400).put32(40, 5).put(180, " the instance\t");
        for (size_t count : {4, 8, 12, 16, 20, 24, 28, 232}) collected.put32(count, 1);
        // Six groups of 16 bytes start at 48; a first word of 1 marks the group as recorded, and 0
        // makes its fields print as "(not recorded)".
        for (size_t group = 0; group < 6; ++group) collected.put32(48 + 16 * group, 1);
        // Reports the true size of the records unless a test sets another in size.
        library.scripts["sqlmonsz"] = [this](const LibraryCall& call) {
            *call.pointer<uint32_t>(3) = size.value_or(records.size());
        };
        library.scripts["sqlmonss"] = [this](const LibraryCall& call) {
            // Hands over no more than the size that the caller passed, so a buffer that is too
            // small gets a cut list and is not overrun.
            call.store(4, records.substr(0, call.arguments[3]));
            call.store(5, collected.bytes);
        };
    }

    Image collected;
    std::string records = everyRecord();
    std::optional<uint32_t> size;
};

TEST_F(Monitor, Switches) {
    library.scripts["sqlmon"] = [](const LibraryCall& call) {
        Image groups({call.pointer(2), 96});
        // The command has to ask for all six groups with the value 2 before the answer is filled
        // in.
        for (size_t group = 0; group < 6; ++group) EXPECT_EQ(groups.get32(16 * group), 2U);
        // Group 4 starts at 64: its state at 68 is 1, and 61 seconds and 7 microseconds give
        // 00:01:01.000007. A state of 2, as group 0 gets at 4, reads OFF just like the others.
        call.store(2, groups.put32(68, 1).put32(72, 61).put32(76, 7).put32(4, 2).bytes);
    };
    EXPECT_EQ(serve(commandImage(24).put8(1078, 3)).transcript(),
              "<reply 0>\n\n"
              "<1>Recording switches of the monitor\n"
              " Group 3 = OFF\n"
              " Group 4 = ON  1970-01-01 00:01:01.000007\n"
              " Group 5 = OFF\n Group 1 = OFF\n Group 2 = OFF\n Group 0 = OFF\n"
              "<last 1>\n");
    EXPECT_EQ(statements.takeLog(), "sqlmon(3, 0, *, ca)\nreply\n");
}

TEST_F(Monitor, ApplicationLists) {
    // Runs a list that is expected to show one application, whose row is the fifth of six
    // messages.
    auto row = [](int code, int detail) {
        Exchange list = runCommand(code, Image().put16(0x34, detail));
        EXPECT_TRUE(list.transcript().ends_with("<last 1>\n"));
        EXPECT_EQ(list.sent.size(), 6U);
        return list.sent.at(4).text();
    };
    // The path field is blanked first and then filled from its third byte on; the expected row
    // shows "/db" without the leading blanks.
    Image local = application().put(204, std::string(256, ' ')).put(206, "/db");
    // The buffer holds two records while the counts in collected are 1, and the list has the same
    // six messages as for one record.
    records = local.bytes + local.bytes;
    std::string start = "84...... 28.................$ 8          48............................ ";
    EXPECT_EQ(row(28, 0), start + "184.....\n");
    start += "80.$ status 2                       ";
    // The time is made of the words at 20 and 24, which hold their own offsets: 20 seconds and 24
    // microseconds.
    EXPECT_EQ(row(28, 2), start + "1970-01-01 00:00:20.000024 184..... /db\n");
    // put32 changes local itself, so the absent time also holds for the rows that follow.
    records = local.put32(20, 0).bytes;
    EXPECT_EQ(row(28, 1), start + "                           184..... /db\n");
    // Switching group 0 off takes precedence over the absent time: the column now reads "(not
    // recorded)" instead of blank.
    collected.put32(48, 0);
    EXPECT_EQ(row(28, 1), start + "(not recorded)             184..... /db\n");
    records = local.put32(12, 0).bytes;
    EXPECT_EQ(row(28, 1),
              "84...... 28.................$ 8          48............................ 80.$ "
              "status 0                       (not recorded)             184..... /db\n");

    Record nvx('?', 228);
    nvx.texts({{36, 32},
               {68, 4},
               {72, 20},
               {92, 20},
               {112, 20},
               {132, 20},
               {152, 20},
               {172, 20},
               {192, 32},
               {224, 4}});
    // The zero at 21 ends the text right behind the five letters that start at 16.
    records = nvx.put(16, "short").put8(21, 0).bytes;
    // The 1000 goes far beyond the single record in the buffer, and the list still has one row.
    collected.put32(24, 0).put32(28, 1000);
    EXPECT_EQ(row(30, 0),
              "72...... short                8          192............................$\n");
    EXPECT_EQ(row(30, 1),
              "72...... short                8          36.............................$ 68.$ "
              "132..... 92...... 112..... 12         192............................$ 224$ "
              "152................$ 172.....\n");
    // The buffer still holds the record for code 30, so code 28 finds no application and sends
    // nothing after its reply.
    EXPECT_EQ(runCommand(28).transcript(), "<reply 0>\n") << "no applications";
}

TEST_F(Monitor, ASnapshotOfEveryRecordType) {
    EXPECT_EQ(runCommand(25, Image().put32(0, 2)).transcript(), expectedText("snapshot.txt"));
    // The second call must be given exactly the size that the first one reported.
    EXPECT_EQ(statements.takeLog(), "sqlmonsz(2, 0, P+4, *, ca)\nsqlmonss(2, 0, P+4, " +
                                        std::to_string(records.size()) + ", *, *, ca)\nreply\n");
    expectEndAtEveryFailedWrite([] { return runCommand(25); });
}

TEST_F(Monitor, AGroupThatIsOffShowsAsNotRecorded) {
    // NOLINTBEGIN(bugprone-suspicious-missing-comma)
    const std::string fields[] = {
        "Status 484 768 776 784 792 772 28 28",
        "672 676 680 728 748 708 688 692 700 960 968 Statement",
        "",
        "356 360 564 364 568 368 372 376 572 380 384 576 580 584 588 592 596 600 604 608 612 616 "
        "620 388 564 568 572 576 580 584 588 592 988 992 996 1000 1004 1008",
        "308 312 464 468 480 488 516 548 920 900 880 496 500 504 508 132 148 180 256 236 216 140 "
        "504 132 148 180 256 236 216 140 504",
        "12 340 344 348 552 556 560",
    };
    // NOLINTEND(bugprone-suspicious-missing-comma)
    for (size_t group = 0; group < 6; ++group) {
        // One group is off at a time and is switched on again below, so the labels found belong to
        // that group alone. Nothing depends on group 2, hence the empty string.
        collected.put32(48 + 16 * group, 0);
        EXPECT_EQ(labelsOf(runCommand(25), "(not recorded)"), fields[group]) << group;
        collected.put32(48 + 16 * group, 1);
    }
}

TEST_F(Monitor, ValuesAndListsThatAreAbsent) {
    // Sets words to 0 and one text to a blank. Their labels must still be printed, with nothing
    // behind the equals sign.
    records = application()
                  .put32(496, 0)
                  .put32(672, 2)
                  .put32(676, 0)
                  .put32(772, 0)
                  .put32(832, 0)
                  .put(708, " ")
                  .bytes;
    Exchange idle = runCommand(25);
    EXPECT_EQ(labelsOf(idle, "= \n"),
              "488 516 548 920 900 880 496 500 504 772 832 676 680 728 748 708 Statement");
    EXPECT_TRUE(contains(idle.transcript(), "= \n\nField 1084"));

    // Headers that announce no entries: the titles are printed and the walk goes on to the next
    // header.
    records = tableHeader('5', 0).bytes + tableHeader('B', 0).bytes + lockedDatabase(0).bytes;
    EXPECT_EQ(labelsOf(runCommand(25)),
              "- Snapshot 12 20 Snapshot 48 68 28 Tables - - Snapshot 12 20 Snapshot 48 68 28 "
              "Tablespaces - - Snapshot 44 64 24 8 12 20 Snapshot -");

    records = Record('1', 120).bytes;
    collected.put32(32, 9);
    EXPECT_TRUE(contains(runCommand(25).text(), "= type 2\n"));
}

TEST_F(Monitor, TheWalkStaysInsideTheBuffer) {
    const std::string whole = everyRecord();
    // The step of 41 is no multiple of 4, so the cuts fall inside words as well as between them.
    // The reported size is the cut length, which makes the buffer end there.
    for (size_t cut = 1; cut < whole.size(); cut += 41) {
        records = whole.substr(0, cut);
        ASSERT_TRUE(runCommand(25).transcript().ends_with("<last 0>\n")) << cut;
    }

    const std::string next = Record('1', 120).bytes;
    // Sizes of 0, 119 and -1 contradict a record of 128 bytes. The table header is 332 bytes long,
    // so the word put at 332 acts as an entry of size 0 under a count of 4294967295. The last two
    // claim as many lock holders and as long a statement.
    for (const Image& lying :
         {Image(next).put32(0, 0), Image(next).put32(0, 119), Image(next).put32(0, -1),
          tableHeader('5', -1).put32(332, 0), lockedDatabase(-1), application().put32(684, -1)}) {
        records = lying.bytes + next;
        std::string transcript = runCommand(25).transcript();
        // A sound record follows each bad one. It must not be printed, because the walk has to
        // stop and not to look for the next record.
        EXPECT_FALSE(contains(transcript, "database manager"));
        EXPECT_TRUE(transcript.ends_with("<last 0>\n"));
    }
}

TEST_F(Monitor, AnInterruptOrAnUnknownRecordEndsTheOutput) {
    std::string lastLine = "<1>Field 112                  = 112\n";
    records = Record('1', 120).bytes + Record('Z', 120).bytes;
    EXPECT_TRUE(runCommand(25).transcript().ends_with(lastLine));
    // The trace holds the unknown type in hexadecimal: 5a is 'Z'.
    EXPECT_EQ(library.traced, "66.30=5a ");

    records = everyRecord();
    // The comma expression sets the flag and returns 0, so the write itself succeeds. The flag is
    // still off at the first write, the reply, and on from the second, so the first record is
    // completed and no other is begun.
    queues.beforeWrite = [] { return clpbGlob.interrupted = !queues.output.empty(), 0; };
    EXPECT_TRUE(runCommand(25).transcript().ends_with(lastLine + "<last 0>\n"));
    // The list stops below its heading and, unlike the snapshot, still ends with "<last 1>".
    records = application().bytes;
    EXPECT_TRUE(runCommand(28).transcript().ends_with("---\n<last 1>\n"));
}

TEST_F(Monitor, OnlyASnapshotGrowsItsBufferAndOnlyOnce) {
    // The second size fits the larger of 20480 more and half as much again: 10000 gives 30480,
    // since 15000 is less, and 100000 gives 150000, since 120480 is less.
    for (auto [first, second] : {std::pair{10000, "30480"}, {100000, "150000"}}) {
        size = first;
        // Three results for two commands: the snapshot uses two, one for each size of its buffer,
        // and the list takes the third without trying again.
        library.outcomes["sqlmonss"] = {1606, 1606, 1606};
        // Even after the second 1606 the records are printed. substr(9) drops "<reply 0>" from the
        // expected text.
        EXPECT_EQ(runCommand(25).transcript(),
                  "<reply 1606>" + expectedText("snapshot.txt").substr(9));
        EXPECT_TRUE(statements.takeLog().ends_with(std::string(second) + ", *, *, ca)\nreply\n"));
        EXPECT_EQ(runCommand(28).transcript(), "<reply 1606>\n");
    }
    EXPECT_EQ(allocations.live, 0);
}

TEST_F(Monitor, NothingToPrint) {
    // The first command ends with the failed size call, so the result of sqlmonss is left for the
    // second.
    library.outcomes = {{"sqlmonsz", {-1}}, {"sqlmonss", {-2}}};
    EXPECT_EQ(runCommand(25).transcript(), "<reply -1>\n");
    EXPECT_EQ(runCommand(25).transcript(), "<reply -2>\n");
    // With every count at 0 there is nothing to show, and the reply is all that is sent.
    collected = Image(236);
    EXPECT_EQ(runCommand(25).transcript(), "<reply 0>\n");
    EXPECT_EQ(allocations.live, 0);

    // An allocation would fail now, so the reply of 0 shows that none is made for a size of 0.
    allocations.failAfter = 0;
    size = 0;
    EXPECT_EQ(runCommand(25).transcript(), "<reply 0>\n");
}

TEST_F(Monitor, AMemoryFailureStopsTheBackEnd) {
    auto sentBeforeStop = [](int code) {
        // Cleared for each run, so that the flag checked below comes from this command.
        clpbGlob.stop_bp = 0;
        Exchange stopped = runCommand(code);
        EXPECT_TRUE(stopped.result == 1 && clpbGlob.stop_bp && allocations.live == 0) << code;
        return stopped.transcript();
    };
    for (int code : {25, 28, 30}) {
        allocations.failAfter = 0;
        EXPECT_EQ(sentBeforeStop(code), "");
    }
    library.outcomes["sqlmonss"] = {1606};
    // The first buffer is granted, the 1606 asks for a larger one, and that second request fails.
    // The first buffer must be given back all the same, as the live count of 0 checks.
    allocations.failAfter = 1;
    EXPECT_EQ(sentBeforeStop(25), "");
    // One record for each failure in the order of the runs: codes 25, 28 and 30, then the buffer
    // that could not grow. The value is the allocator's result.
    EXPECT_EQ(library.takeTraced(), "66.10=ffffd603 81.1=ffffd603 95.1=ffffd603 66.20=ffffd603 ");

    // The blocks are really released and only the result is bad, so the live count still reaches
    // 0. The output has been sent in full by then, but the back end stops.
    allocations.releasesFail = true;
    for (auto [code, probe] : {std::pair{25, "66.40="}, {28, "81.2="}, {30, "95.2="}}) {
        EXPECT_TRUE(contains(sentBeforeStop(code), "<last "));
        EXPECT_TRUE(library.takeTraced().starts_with(probe));
    }
}

}  // namespace
