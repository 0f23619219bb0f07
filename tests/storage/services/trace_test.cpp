// The trace: its classes, its lines and its file.
#include "services/trace.h"

#include <fnmatch.h>

#include "messages/services.h"
#include "output_fixture.h"
#include "services/pool.h"
#include "services/trace_timing.h"
#include "support/hex.h"

namespace {

// The fixture opens the message repository before each test, because many expectations compare
// message texts read from it.
struct Tracing : OutputFixture {
    void SetUp() override { ASSERT_EQ(openRepository(), 0); }

    // What `write` adds to a plain trace file.
    static std::string traced(const std::function<void()>& write) {
        // The length is taken before the write, so the result is the part appended since. This
        // holds while the file grows at its end. A ring rewrites its header and wraps, so the ring
        // tests read trace() by position instead.
        size_t before = trace().size();
        write();
        return trace().substr(before);
    }

    // The maximum has to be set first, since traceBare begins the trace with the options as they
    // stand.
    static void beginRing(uint32_t size) {
        options.traceMax = size;
        traceBare("");
    }

    // Reads the write position from the ring's header. "VARN trace  " takes 12 bytes, the position
    // the next 12, padded with blanks at which stoul stops, and the maximum follows at byte 24.
    static size_t ringPosition() { return std::stoul(trace().substr(12, 12)); }
};

// The pattern must cover the whole text. With flags 0 an asterisk also runs over slashes and
// newlines, so one pattern can span several lines. A failure prints the text itself.
testing::AssertionResult matches(const std::string& text, const std::string& pattern) {
    return testing::AssertionResult(fnmatch(pattern.c_str(), text.c_str(), 0) == 0) << text;
}

// The codes of the classes that are on, or of those that are off.
std::string classesThatAre(bool on) {
    // Gives the codes in ascending order, each followed by a blank, so the expected strings end in
    // a blank too.
    std::string codes;
    for (size_t code = 0; code < 45; ++code) {
        if (Trace[code] == on) codes += std::to_string(code) + " ";
    }
    return codes;
}

TEST_F(Tracing, ListsSwitchClassesInTheirOrder) {
    // The flag `on` chooses which side `codes` lists: the second row names the classes that are
    // off, as that is the shorter list there. In "ALLPROC -ALLSESS" the second name takes classes
    // away from those the first switched on.
    const struct {
        const char* list;
        bool on;
        const char* codes;
        bool communication;
    } kCases[] = {
        {"api Pid error", true, "0 28 34 35 44 ", false},
        {"INSTR SERVICE -API", false, "3 13 27 28 29 30 31 ", true},
        {"ALLPROC -ALLSESS", true, "5 6 8 12 23 34 35 37 ", false},
        {"ALLCOMM ALLSESS", true, "2 11 24 25 26 32 33 34 35 36 ", true},
        {"NLS -SERVICE -PREFIX", true, "34 ", false},
        {"COMMDETAIL", true, "3 34 ", true},
    };
    for (const auto& [list, on, codes, communication] : kCases) {
        SCOPED_TRACE(list);
        trReset();
        // Read after trReset, so that the difference checked below comes from trEnable alone. One
        // call counts as one update, however many names its list has.
        uint32_t sequence = trUpdateSeqNum;
        EXPECT_EQ(trEnable(list), 0);
        EXPECT_EQ(classesThatAre(on), codes);
        EXPECT_EQ(trCommTraceEnabled, communication);
        EXPECT_EQ(trUpdateSeqNum, sequence + 1);
    }
    // No reset comes before this list, so 3 and 34 remain from the last row. The call fails at
    // 'SESS', yet one more class, 15, is on afterwards: a failing list is not undone.
    EXPECT_EQ(trEnable("FS SESS TXN"), -1);
    EXPECT_EQ(classesThatAre(true), "3 15 34 ");
    EXPECT_TRUE(contains(log(), "QMT4901E 'SESS'"));
}

TEST_F(Tracing, TestFlagsReplaceTheEarlierOnes) {
    // Shows one place per setting, with "-" for one that is off. A flag that is on with the value
    // 0 therefore differs from one that is off.
    auto flags = [] {
        std::string text;
        for (const TestSetting& flag : trTestVec) {
            text += flag.on ? std::to_string(flag.value) : "-";
        }
        return text;
    };
    EXPECT_EQ(trProcTestFlags("all:5"), 0);
    EXPECT_EQ(flags(), "-5555555");
    EXPECT_EQ(trProcTestFlags("BumpDays:3 NODETACH WRONG NODATA"), -1);
    EXPECT_EQ(flags(), "--3----0");
}

TEST_F(Tracing, ALineReadsStampPrefixText) {
    auto write = [] { trPrintf({tr::kFs | tr::kTxn, "folder/file.cpp", 12}, "%d%%\n", 5); };
    traceBare("");
    EXPECT_TRUE(matches(trace(), "*'trace'*0 KB*began*version 2, release 1, level 0.1\n"));
    EXPECT_EQ(traced(write), "");
    trEnable("TXN");
    EXPECT_EQ(traced(write), "5%\n");
    // The format asks for 2,000 blanks and a newline. The trace gets 1,022 blanks and a newline,
    // 1,023 characters together, so an overlong line is cut but still ends its line.
    EXPECT_EQ(traced([] { trPrintf(tr::kTxn, "%2000s\n", ""); }), std::string(1022, ' ') + "\n");
    EXPECT_EQ(traced(trQuery),
              "Trace classes that are enabled:\n  TXN\n\nThe trace goes to 'trace'.\n");
    trEnable("PREFIX");
    // The prefix drops the folder from the location's path and pads the line number to four
    // places.
    EXPECT_EQ(traced(write), "file.cpp  (  12): 5%\n");
    EXPECT_TRUE(matches(traced([] { trNlsPrintf(tr::kTxn, msg::kPoolNotInUse, 3); }),
                        "trace_test.cpp(*): mpDestroy: pool 3 *"));
    // In the pattern below, `\?` keeps two question marks and a slash from forming a trigraph, and
    // the escaped bracket is a literal one for fnmatch, not the start of a set.
    trEnable("TIMESTAMP PID INSTR");
    EXPECT_TRUE(
        matches(traced(write),
                "Time:     0.000 sec  Diff:       0.0 msec,\n?\?/?\?/???? ??:??:??.0??? \\[*" +
                    std::to_string(getpid()) + "] : file.cpp  (  12): 5%\n"));
}

TEST_F(Tracing, LogLinesAreAlwaysLoggedAndTracedByClassOrError) {
    // An error number set beforehand must survive logging, so that a caller can log first and
    // examine errno afterwards.
    errno = EPIPE;
    EXPECT_EQ(trLogPrintf(tr::kFs, "unopened\n"), 0);
    EXPECT_EQ(errno, EPIPE);
    auto write = [] {
        // The argument is itself "%s" and must come out unchanged. A text that is already
        // formatted must not be used as a format again.
        trLogPrintf(tr::kFs, "%s\n", "%s");
        trNlsLogPrintf(tr::kTxn, msg::kPoolUnknown);
        trNlsLogPrintf(tr::kTxn, msg::kTraceClassUnknown, "%s");
    };
    traceBare("FS");
    EXPECT_EQ(traced(write), "%s\n");
    EXPECT_TRUE(matches(log(), "*  unopened\n*  %s\n*  mpAlloc: the handle names no pool.\n"));
    // FS is now off, but ERROR lets the log lines through to the trace whatever their own class,
    // so the three of them appear.
    trEnable("-FS ERROR");
    EXPECT_TRUE(matches(traced(write), "%s\nmpAlloc: *\nQMT4901E '%s' *"));

    // What the line before left in the same place is not taken for the missing message's text.
    trNlsLogPrintf(tr::kTxn, msg::kPoolUnknown);
    trNlsLogPrintf(tr::kTxn, Message<>{19999});
    EXPECT_TRUE(matches(log(), "*  mpAlloc: the handle names no pool.\n*[0-9]  \n"));
}

TEST_F(Tracing, ADestroyedPoolCountsItsBuffers) {
    int pool = mpCreate(1);
    ASSERT_NE(mpAlloc(pool, 100), nullptr);
    ASSERT_NE(mpAlloc(pool, 2000), nullptr);  // in a block of 2,048 bytes of its own
    traceBare("MEMORY");
    // A buffer's header takes 16 bytes on the reference ABI and 32 on a 64-bit host.
    const std::string statistics = sizeof(void*) == 4
                                       ? "Buffers (standard size 1008 bytes) -\n"
                                         "  buffer 0: capacity 1008, free 908\n"
                                         "  buffer 1: capacity 2032, free 32\n"
                                         "  held 3072, capacity 3040, free 940, in use 2100\n"
                                       : "Buffers (standard size 992 bytes) -\n"
                                         "  buffer 0: capacity 992, free 888\n"
                                         "  buffer 1: capacity 2016, free 16\n"
                                         "  held 3072, capacity 3008, free 904, in use 2104\n";
    // Worked for 64 bits: 1,024 - 32 = 992 bytes of capacity, less 100 rounded up to 104, leaves
    // 888. The large block gives 2,048 - 32 - 2,000 = 16. Together 888 + 16 = 904 are free and
    // 3,008 - 904 = 2,104 in use. With 4-byte pointers 100 needs no rounding, hence 2,100.
    EXPECT_EQ(traced([pool] { mpDestroy(pool); }),
              "mpDestroy: freeing pool " + std::to_string(pool) + ". \n" + statistics);
}

TEST_F(Tracing, DumpsAndTimingSamplesHaveTheirLayouts) {
    traceBare("INSTR_VERBOSE");
    // C1 is the letter A in EBCDIC and 41 is A in ASCII, so each text mode shows one letter and
    // replaces the other bytes, the zero included, with dots.
    std::string bytes = fromHex("c1 41 00");
    const std::pair<DumpMode, const char*> kCases[] = {
        {DumpMode::ebcdicText, "A.."}, {DumpMode::text, ".A."}, {DumpMode::hex, "C14100"}};
    for (const auto& dump : kCases) {
        EXPECT_EQ(traced([&] { trPrintStr(asBytes(bytes), dump.first); }), dump.second);
    }
    // 37 bytes show both breaks: a blank follows each four bytes, a newline follows 32, and the
    // remaining five make one full group and a part.
    EXPECT_EQ(
        traced([] { trPrintStr(asBytes(std::string(37, '\xAB')), DumpMode::groupedHex); }),
        "ABABABAB ABABABAB ABABABAB ABABABAB ABABABAB ABABABAB ABABABAB ABABABAB \nABABABAB AB");
    EXPECT_EQ(traced([] { trPrintInstr(InstrSample::afterSend); }),
              "After Network Send :     0.000         0.0    Network Send       0.000\n");

    timeval later{1, 0};
    // The later time is smaller, so midnight is taken to lie between: 86,400 + 1 - 86,399.5 = 1.5
    // seconds, given in microseconds.
    EXPECT_EQ(SubTod(later, {86399, 500000}), 1.5e6);
}

TEST_F(Tracing, AFileThatCannotBeUsedIsLoggedAndEndsTheTrace) {
    const struct {
        std::string line;
        int result;
        const char* logged;
    } kCases[] = {
        {"STDOUT", 0, ""},
        {" ", 0, ""},
        {"missing/trace", 0, "*QMT4910E*'missing/trace'*"},
        {"/dev/full", 0, "*QMT4916E*'/dev/full'*"},
        {std::string(81, 'n'), -1, "*QMT4907E*"},
        {"trace" + std::string(1019, ' '), -1, "*QMT4907E*"},
    };
    for (const auto& [line, result, logged] : kCases) {
        trEnable("ALL");
        EXPECT_EQ(trBegin(line.c_str()), result);
        // Even a line of the class that needs no switch writes nothing, which shows that the trace
        // has ended, also where trBegin returned 0.
        EXPECT_EQ(trPrintf(tr::kAlways, "lost\n"), 0);
        EXPECT_TRUE(matches(log(), logged));
        // The log goes before the directory is listed, so an empty listing means that no trace
        // file stayed behind. It also keeps this row's message out of the next row's check.
        unlink(logPath.c_str());
        EXPECT_TRUE(listDirectory(".").empty());
    }
}

TEST_F(Tracing, ARingWrapsAndNeverOutgrowsItsMaximum) {
    traceBare("");
    options.traceMax = 10240;
    // Turns the plain trace that is already open into a ring of 10 * 1,024 = 10,240 bytes.
    trMaxLen(10);
    EXPECT_TRUE(matches(trace().substr(0, 35), "VARN trace  * 10240     \n"));

    size_t last = 0;
    // Writes records of 100 bytes until the position falls back. `last` then holds the position at
    // which the first record that no longer fitted would have begun.
    for (; ringPosition() > last; trPrint("%099d\n", 0)) last = ringPosition();
    EXPECT_GT(last + 100 + 17, 10240U);
    EXPECT_EQ(ringPosition(), 136U);
    // The wrapped record fills bytes 36 to 135, which is why the position is 136. The end mark
    // follows it, and the rest of the old ring end is blanked.
    EXPECT_EQ(trace().substr(36, 114), std::string(99, '0') + "\n\nend of data\n\n");
    EXPECT_EQ(trace().substr(last), std::string(10240 - last, ' '));

    // The dump leaves its line open, so the next trPrint has to start with a newline of its own.
    trPrintStr(asBytes("\1\2\3\4\5"), DumpMode::groupedHex);
    trPrint("next");
    EXPECT_EQ(trace().substr(136, 16), "01020304 05\nnext");
    // The dump needs over 65,000 characters, several times the ring, so it must wrap in pieces
    // without enlarging the file.
    trPrintStr(asBytes(std::string(32776, 'x')), DumpMode::groupedHex);
    EXPECT_EQ(trace().size(), 10240U);
    EXPECT_EQ(trace().substr(36, 9), "78787878 ");
}

TEST_F(Tracing, ARingGoesOnWhereItStoppedUnlessItDoesNotFit) {
    // The ring is begun with a maximum of 20,480. It resumes if the header is readable, the old
    // maximum lies from 10,240 to 20,480, the file is no longer than 20,480 and the position lies
    // within the file. The rows that fail break these conditions one at a time, apart from the
    // last, which has no header at all.
    const struct {
        const char* header;
        size_t size;
        bool resumes;
    } kCases[] = {
        {"VARN trace  5000        10240     \n", 6000, true},
        {"VARN trace  5000        20480     \n", 20480, true},
        {"VARN trace  5000        30720     \n", 6000, false},
        {"VARN trace  5000        10239     \n", 6000, false},
        {"VARN trace  5000        10240     \n", 20481, false},
        {"VARN trace  6001        10240     \n", 6000, false},
        {"VARN trace  -1          10240     \n", 6000, false},
        {"Something else", 20481, false},
    };
    for (const auto& [header, size, resumes] : kCases) {
        SCOPED_TRACE(header);
        writeFile("trace", Image(size).put(0, header).bytes);
        beginRing(20480);
        // A resumed ring writes on at the old position, 5000, and a new one directly after its
        // 35-byte header. The header shows the new maximum in both cases.
        EXPECT_EQ(trace().find("The trace goes to"), resumes ? 5000U : 35U);
        EXPECT_EQ(trace().size() == size, resumes);
        EXPECT_EQ(trace().substr(24, 11), "20480     \n");
        trReset();
    }
}

}  // namespace
