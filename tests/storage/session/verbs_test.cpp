// Transaction, object and file-space verbs against bytes written out by hand, and the table of file
// spaces.
#include "scripted_session.h"
#include "services/trace_settings.h"
#include "session/file_space_table.h"
#include "session/sign_on.h"
#include "session/transaction.h"
#include "session/verb_reader.h"
#include "support/failing_allocation.h"

namespace {

using Verbs = ScriptedSession;
using FileSpaces = ScriptedSession;

// The first two bytes give the length of the whole verb, themselves included, so 4 means a verb
// without a body. The tests use this text both as a request of the client and as a question from
// the server.
const std::string kConfirm = "0004 09 a5";

// The server speaks EBCDIC, so that each field shows whether it is converted.
TEST_F(Verbs, ObjectVerbsHaveTheirLayout) {
    const ObjectName file = {7, ObjectType::file, "/home", "/a.c"};
    // 0x11 and 0x22 differ so that their order shows: on the wire the second comes first.
    // 0x100000002 needs more than 32 bits and goes out as two words, high word first.
    const ObjectInsert insert = {file,  0x11,           0x22,        "me",
                                 "why", asBytes("inf"), 0x100000002, MountWait::yes};
    // Type 3 keeps the slash with the second part of the name, as lengths 5 and 4. For a file or a
    // directory the slash moves to the first part: "/home" and "/a.c" go out as "/home/" and
    // "a.c", lengths 6 and 3.
    const ObjectInsert bare = {
        {7, ObjectType{3}, "/home", "/a.c"}, 0x11, 0x22, {}, {}, {}, 0, MountWait::no};
    const ObjectQuery query = {"ab", {7, ObjectType::directory, "/h?", "/*"}, "m*"};
    const ObjectQuery anyOwner = {"ab", {7, ObjectType::file, "/h", "*"}, ""};
    // A date takes seven bytes, two of them for the year: 1996 is 07cc. A date left empty goes out
    // as seven zeros, and year 65535 as ffff and five zeros.
    const DateRange inserted = {{}, {1996, 1, 2, 3, 4, 5}};
    const DateRange expires = {{1997, 6, 7, 8, 9, 10}, {65535}};

    // Texts stand at the end of a verb, and the fixed part holds an offset and a length for each,
    // counted from the first text. Owners are converted ("me" is 9485), and in queries also put in
    // upper case ("ab" is c1c2). Object names, descriptions and the information keep their bytes,
    // but in queries * becomes 18 and ? becomes 19. An empty owner in a query is sent as 18.
    const std::pair<std::function<int()>, const char*> cases[] = {
        {[&] { return cuBackIns(session, insert); },
         "0039 8d a5 00000007 01 0000 0006 0006 0003 00000022 00000011 0009 0002 000b 0003"
         "00000001 00000002 00 02 '/home/a.c' 9485 'inf'"},
        {[&] { return cuArchIns(session, insert); },
         "0040 89 a5 00000007 01 0000 0006 0006 0003 00000022 00000011 0009 0002 000b 0003"
         "000e 0003 00000001 00000002 00 02 '/home/a.c' 9485 'why' 'inf'"},
        {[&] { return cuArchIns(session, bare); },
         "0038 89 a5 00000007 03 0000 0005 0005 0004 00000022 00000011 0009 0000 0009 0000"
         "0009 0000 00000000 00000000 00 01 '/home/a.c'"},
        {[&] { return cuArchDel(session, 0x300000004); }, "000c 88 a5 00000003 00000004"},
        {[&] { return cuBackDel(session, file, 0x22); },
         "001e 8c a5 00000007 01 0000 0006 0006 0003 00000022 '/home/a.c'"},
        {[&] { return cuBackActiveQry(session, 7, ObjectType::directory); },
         "0009 60 a5 00000007 02"},
        {[&] { return cuBackQry(session, anyOwner, ObjectState::inactive); },
         "0032 47 a5 0000 0002 00000007 01 0002 0003 0005 0001 00000000 00000000 0006 0001"
         "02 00 01 00000000000000 c1c2 '/h/' 18 18"},
        {[&] { return cuArchQry(session, query, inserted, expires, "w?"); },
         "004e 46 a5 0000 0002 00000007 02 0002 0004 0006 0001 00000000 00000000 0007 0002 01"
         "00000000000000 07cc0102030405 07cd060708090a ffff0000000000 0009 0002 00"
         "c1c2 '/h' 19 '/' 18 9418 'w' 19"},
    };
    // The server's script is empty, so a verb that waited for an answer would return -50. The 0
    // shows that these verbs are sent without waiting.
    for (const auto& [send, bytes] : cases) {
        signOn("", kEbcdicServer);
        EXPECT_EQ(send(), 0);
        EXPECT_EQ(requests(), wire(bytes));
    }
}

TEST_F(Verbs, FileSpaceVerbsAreWholeTransactions) {
    // The two 64-bit values also change places: 0x500000006 precedes 0x300000004. Name and type
    // are converted here (6181 82), while the drive letter and the information are not.
    const FsRegistration space = {"/a", "b", asBytes("inf"), '/', 0x0102, 0x300000004, 0x500000006};
    const FsUpdate all = {6, "/a", "b", asBytes("inf"), 4, 6, '/'};
    // In the third case just two fields are set. The texts that are not given have offset and
    // length 0, so the verb is its fixed part of 39 bytes.
    const std::pair<std::function<int()>, const char*> cases[] = {
        {[&] { return cuFSAdd(session, space); },
         "0029 b0 a5 0000 0002 0002 0001 0003 0003 2f 0102 00000005 00000006 00000003 00000004"
         "6181 82 'inf'"},
        {[&] { return cuFSUpd(session, 7, all); },
         "002d b1 a5 00000007 0006 0000 0002 0002 0001 0003 0003 2f 00000000 00000006"
         "00000000 00000004 6181 82 'inf'"},
        {[&] { return cuFSUpd(session, 7, {.actions = 64, .capacity = 0x300000004}); },
         "0027 b1 a5 00000007 0040 00000000 00000000 00000000 00 00000000 00000000"
         "00000003 00000004"},
        {[&] { return cuFSDel(session, 7, Repository::backup); }, "0009 b2 a5 00000007 0b"},
    };
    for (const auto& [send, bytes] : cases) {
        // The scripted commit is the server's EndTxn. Each call must send its own BeginTxn and
        // vote around the verb, then read this answer.
        signOn(kCommit, kEbcdicServer);
        EXPECT_EQ(send(), 0);
        EXPECT_EQ(requests(), wire(kBeginTxn + bytes) + wire(kCommit));

        // A stray verb is read past to the server's EndTxn; a connection lost is the result.
        signOn(abortWith("0b") + abortWith("00") + verb("18") + kCommit);
        // Four calls share one script. An abort with reason 0 has no code to pass on and becomes
        // 2302. The third call returns 136 for verb 18 but also consumes the commit, so the fourth
        // finds the connection ended.
        for (int code : {11, 2302, 136, -50}) EXPECT_EQ(send(), code);
        signOn(verb("18"));
        EXPECT_EQ(send(), -50);
    }
}

TEST_F(Verbs, WhatCannotBeSentIsRefusedAndTheSessionGoesOn) {
    const ObjectName name = {7, ObjectType::file, "/h", "/l"};
    const ObjectName nowhere = {0, ObjectType::file, "/h", "/l"};
    // 70000 is more than a 16-bit length can hold, so a length cut to 16 bits would look
    // acceptable.
    const std::string huge(70000, 'x');
    // 43 bytes are the fixed part of the verb and 4 the name, "/h/" and "l". The whole comes to
    // 32776 bytes, the longest verb that is sent; the owner "o" below makes it one byte too long.
    Bytes fitting = asBytes(huge).first(32776 - 43 - 4);
    signOn("");
    for (int code : {
             cuBackIns(session, {nowhere, 1, 1}),
             cuBackIns(session, {name, 0, 1}),
             cuArchIns(session, {name, 1, 0}),
             cuBackDel(session, name, 0),
             cuBackQry(session, {"ab", nowhere}, ObjectState::any),
             cuBackActiveQry(session, 0, ObjectType::file),
             cuFSDel(session, NULL_FSID, Repository::all),
             cuBackIns(session, {name, 1, 1, "o", {}, fitting}),
             cuBackQry(session, {"ab", {7, ObjectType::file, huge, "*"}}, ObjectState::any),
             cuFSAdd(session, {"/a", huge}),
             cuFSAdd(session, {huge.substr(0, 1025), "t"}),
             cuFSQry(session, "ab", huge),
         }) {
        EXPECT_EQ(code, 109);
    }
    EXPECT_EQ(cuBackIns(session, {name, 1, 1, {}, {}, fitting}), 0);
    // The requests are hex text, two digits to a byte. The size leaves room for the one accepted
    // verb, so a refusal must come before anything is sent, even the BeginTxn of the file-space
    // verbs.
    EXPECT_EQ(requests().size(), 2 * 32776U);
}

TEST_F(Verbs, EndTxnExchangesVotes) {
    options.endTxnWait = 1000;
    signOn(abortWith("0b") + verb("18") + kCommit + verb("13", "01"));
    Vote vote = Vote::commit;
    uint8_t reason = 0;
    // The second call has to read past verb 18 up to the commit, or the third would take that
    // commit and return 0. A call that fails leaves vote and reason as they were.
    for (int code : {0, 136, 136}) {
        EXPECT_EQ(cuEndTxn(session, vote, reason), code);
        EXPECT_EQ(vote, Vote::abort);
        EXPECT_EQ(reason, 11);
    }
    // Vote and reason are both input and output: the abort and the 11 that the first call stored
    // are what the next two send.
    EXPECT_EQ(requests(), wire(kCommit + abortWith("0b") + abortWith("0b")));
}

TEST_F(Verbs, ConfirmSparesTheDataWaitingInTheVerbBuffer) {
    signOn(verb("0a", "01") + verb("0a", "02") + verb("0a") + kCommit);
    // The caller may have data in this buffer when it asks for a Confirm, so neither the request
    // nor the answer may be built there.
    copyBytes(verbBufferOf(session), asBytes("waiting"));
    // The answer's body decides: 01 is success and 02 gives 157. An empty body or a verb of
    // another type gives 136.
    for (int code : {0, 157, 136, 136}) EXPECT_EQ(cuConfirm(session), code);
    EXPECT_EQ(asText(verbBufferOf(session).first(7)), "waiting");
    EXPECT_EQ(requests(), wire(kConfirm + kConfirm + kConfirm + kConfirm));
}

TEST_F(Verbs, FlushingDeclinesEveryConfirmUpToTheEndTxn) {
    signOn(kConfirm + verb("07", "'data'") + kConfirm + abortWith("03") + verb("18"));
    // The result is 0 although the transaction ends in an abort: flushing just has to reach the
    // EndTxn. Verb 18 behind it must still be unread.
    EXPECT_EQ(cuFlushServerStream(session), 0);
    VerbReader next(session);
    EXPECT_EQ(next.receive(), 0);
    EXPECT_EQ(next.type(), VerbType::ping);
    EXPECT_EQ(requests(), wire("0005 0a a5 02  0005 0a a5 02"));

    // A Confirm where the server's EndTxn or a response belongs is declined too, or the server
    // would wait for the answer and never come to its EndTxn.
    Vote vote = Vote::commit;
    uint8_t reason = 0;
    FsTable table{};
    const std::pair<std::function<int()>, std::string> cases[] = {
        {[&] { return cuEndTxn(session, vote, reason); }, kCommit},
        {[&] { return fsGetTable(session, "ab", table); },
         kBeginTxn + "000f b3 a5 0000 0002 0002 0001 'AB' 18"},
    };
    for (const auto& [call, asked] : cases) {
        signOn(kConfirm + kCommit + verb("18"));
        EXPECT_EQ(call(), 136);
        VerbReader after(session);
        EXPECT_EQ(after.receive(), 0);
        EXPECT_EQ(after.type(), VerbType::ping);
        EXPECT_EQ(requests(), wire(asked + "0005 0a a5 02"));
    }
}

std::string fileSpace(uint32_t number, const std::string& name, const std::string& type = "ufs",
                      char drive = '/') {
    Image response(53);
    // Offsets count from byte 53, where the texts begin. For "/a" and "ufs" the name is at 0, the
    // type at 2 and the ten digits at 5, and the verb is 68 bytes long. Later tests overwrite the
    // lengths at 14 and 18 to make a text run past the end.
    response.put(2, fromHex("b4 a5")).put16(4, 0).put16(6, name.size()).put32(8, number);
    response.put16(12, name.size()).put16(14, type.size());
    response.put16(16, name.size() + type.size()).put16(18, 10);
    response.put8(20, drive).put16(21, 0x0102).put(23, fromHex("07cc0102030405 07cd060708090a"));
    response.put(53, name + type + "0123456789");
    return toHex(response.put16(0, response.bytes.size()).bytes);
}

TEST_F(FileSpaces, TheTableIsLoadedOnDemandSortedAndSearchedBothWays) {
    std::string list = fileSpace(100, "/a") + fileSpace(101, "/other", "fat", 'C') +
                       fileSpace(102, "/B", "a type of more than fifteen", 0) +
                       fileSpace(103, "/" + std::string(1100, 'z'));
    // Numbers go down so that the list arrives unsorted. With the four above, 64 file spaces are
    // sent.
    for (int number = 60; number > 0; --number) {
        list += fileSpace(number, "/fs" + std::to_string(number));
    }
    signOn(list + kCommit);
    FsTable table{};
    // This first search loads the table. The later ones must use it, since the script holds a
    // single list.
    EXPECT_EQ(fsFindNumber(session, "ab", "/fs37", table), 37U);
    EXPECT_EQ(fsFindNumber(session, "ab", "/other", table), NULL_FSID);
    EXPECT_STREQ(fsFindName(session, "ab", 100, table), "/a");
    EXPECT_STREQ(fsFindName(session, "ab", 101, table), "");
    // One of the 64 is left out: "/other", of type "fat" with drive C. By name it gives NULL_FSID,
    // by number an empty text.
    ASSERT_EQ(table.count, 63);
    // Sorting is by byte value, so "/B" (42) comes before "/a" (61).
    EXPECT_STREQ(table.entries[0].name, "/B");
    EXPECT_STREQ(table.entries[0].type, "a type of more ");
    EXPECT_EQ(table.entries[62].name, "/" + std::string(1023, 'z'));
    // A name of 1101 bytes is cut to 1024 in the table, and searching for the cut name does not
    // find it.
    EXPECT_EQ(fsFindNumber(session, "ab", table.entries[62].name, table), NULL_FSID);

    FsTentry entry{};
    EXPECT_EQ(fsFindTentry(session, "ab", NULL_FSID, "", table, entry), 131);
    EXPECT_EQ(fsFindTentry(session, "ab", 999, "", table, entry), 131);
    EXPECT_EQ(fsFindTentry(session, "ab", NULL_FSID, "/a", table, entry), 0);
    EXPECT_EQ(entry.number, 100U);
    EXPECT_EQ(entry.attributeWord, 0x0102);
    EXPECT_EQ(entry.firstDate.year, 1996);
    EXPECT_EQ(entry.secondDate.second, 10);
    EXPECT_EQ(asText(entry.informationHead), "01234567");
    EXPECT_EQ(requests(), wire(kBeginTxn + "000f b3 a5 0000 0002 0002 0001 'AB' 18"));
    fsRemTable(table);
}

TEST_F(FileSpaces, HowAListEndsDecidesTheResult) {
    std::string one = fileSpace(1, "/a");
    const struct {
        std::string replies;
        int code;
        int count;
    } cases[] = {
        {fileSpace(1, std::string(1025, 'n')) + kCommit, 0, 1},
        {kCommit, 0, 0},
        {abortWith("02"), 0, 0},
        {fileSpace(1, "/a", "fat", 'C') + kCommit, 0, 0},
        {one + abortWith("0b"), 11, 0},
        {one + abortWith("00"), 2302, 0},
        {one + abortWith("79"), 2302, 0},  // 121 also stands for the end of the list
        {one, -50, 0},
        {one + verb("18") + kCommit, 136, 0},
        {one + verb("18"), -50, 0},  // the connection ends before the list does
        {one + verb("13", "01"), 136, 0},
        {verb("b4", "0000 0000") + kCommit, 136, 0},
        {toHex(Image(fromHex(one)).put16(18, 11).bytes) + kCommit, 136, 0},
        {toHex(Image(fromHex(one)).put16(14, 500).bytes) + kCommit, 136, 0},
    };
    // One table serves all the cases, so each call must also replace what the one before it left.
    FsTable table{};
    for (const auto& [replies, code, count] : cases) {
        SCOPED_TRACE(replies);
        signOn(replies);
        EXPECT_EQ(fsGetTable(session, "ab", table), code);
        EXPECT_EQ(table.count, count);
        EXPECT_EQ(table.entries != nullptr, count > 0);
    }
}

TEST_F(FileSpaces, TheEndOfARefusedListIsNotTakenForTheNextVote) {
    const std::string one = fileSpace(1, "/a");
    for (const std::string& refused :
         {toHex(Image(fromHex(one)).put16(14, 500).bytes), verb("18")}) {
        SCOPED_TRACE(refused);
        signOn(one + refused + kCommit + abortWith("0b"));
        FsTable table{};
        EXPECT_EQ(fsGetTable(session, "ab", table), 136);
        // The deletion returns 11 only if the commit of the refused list has been read; otherwise
        // it would take that commit for its own and return 0.
        EXPECT_EQ(cuFSDel(session, 1, Repository::all), 11);
    }
}

TEST_F(FileSpaces, ANameThatTheTableLacksIsAskedOfTheServer) {
    std::string one = fileSpace(9, fromHex("6181"), fromHex("a486a2"));
    // Each lookup takes its part of the script: three entries for one name give 136, reason 2
    // gives 124, and a single entry succeeds. The first must read on to its commit to leave the
    // second its answer.
    signOn(one + one + one + kCommit + abortWith("02") + one + kCommit, kEbcdicServer);
    FsTentry entry{};
    EXPECT_EQ(fsFindTentry(session, "ab", NULL_FSID, "/?", {}, entry), 136);
    EXPECT_EQ(fsFindTentry(session, "ab", NULL_FSID, "/b", {}, entry), 124);
    // The table is empty, so the name is asked for, and the server's number 9 takes the place of
    // the 5 passed in.
    EXPECT_EQ(fsFindTentry(session, "ab", 5, "/a", {}, entry), 0);
    EXPECT_EQ(entry.number, 9U);
    EXPECT_STREQ(entry.name, "/a");
    EXPECT_STREQ(entry.type, "ufs");
    EXPECT_TRUE(requests().ends_with(wire("0010 b3 a5 0000 0002 0002 0002 c1c2 6181")));
}

TEST_F(FileSpaces, WithoutMemoryTheTableIsEmptyAndTheSessionInStep) {
    std::string list;
    // Thirty entries make the array grow. They share one name, and entries with equal names are
    // all kept.
    for (int number = 1; number <= 30; ++number) list += fileSpace(number, "/a");
    trReset();
    FsTable table{};
    // The first array, its growth, and the cut to size, which it can do without.
    for (auto [nth, code] : {std::pair{1, 102}, {2, 102}, {3, 0}}) {
        // Verb 18 answers the ping below, which succeeds only if the list was read to its commit
        // even after memory ran out.
        signOn(list + kCommit + verb("18"));
        FailingAllocation failure(nth);
        EXPECT_EQ(fsGetTable(session, "ab", table), code);
        EXPECT_EQ(table.count, code == 0 ? 30 : 0);
        EXPECT_EQ(cuPing(session), 0);
    }
    fsRemTable(table);
}

}  // namespace
