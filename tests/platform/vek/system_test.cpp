#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <functional>
#include <set>

#include "support/files.h"
#include "support/hex.h"
#include "support/process.h"
#include "support/vek_signals.h"
#include "support/vek_trace.h"
#include "vek/country.h"
#include "vek/memory.h"
#include "vek/messages.h"
#include "vek/process.h"
#include "vek/queues.h"
#include "vek/trace.h"
#include "vek/value_text.h"

namespace {

/// Stops the next bind of a local socket halfway: its name is there, but refuses connections just
/// as one that its reader left behind does. `meanwhile` runs then. A name that is taken away
/// meanwhile leaves the socket bound and out of reach, as it would in the kernel.
struct {
    std::function<void()> meanwhile;
} bindHalfway;

}  // namespace

extern "C" int bind(int socket, const sockaddr* address, socklen_t length) {
    static auto* real = reinterpret_cast<decltype(&bind)>(dlsym(RTLD_NEXT, "bind"));
    std::function<void()> meanwhile = std::exchange(bindHalfway.meanwhile, nullptr);
    if (!meanwhile || address->sa_family != AF_UNIX) return real(socket, address, length);

    const char* path = reinterpret_cast<const sockaddr_un*>(address)->sun_path;
    int name = ::socket(AF_UNIX, SOCK_DGRAM, 0);
    int made = real(name, address, length);
    close(name);
    if (made != 0) return made;
    meanwhile();
    if (unlink(path) != 0) return 0;
    return real(socket, address, length);
}

namespace {

/// The queues that a test opens are closed after it, since the process has room for only a few.
struct Queues : testing::Test {
    void TearDown() override {
        sqlodque(&reader);
        sqlocque(&writer);
        bindHalfway.meanwhile = nullptr;
    }

    TempDir directory;
    ScopedEnv where{"VEK_QUEUE_DIR", directory.path()};
    sqlo_que_desc reader{};
    sqlo_que_desc writer{};

    static sqlo_msg_hdr* header(Image& message) {
        return reinterpret_cast<sqlo_msg_hdr*>(message.bytes.data());
    }
};

TEST_F(Queues, CarryLargeAndSmallMessagesBetweenProcessesInOrder) {
    ASSERT_EQ(sqloique(&reader, "ONE", 1), 0);
    Process sender([descriptor = reader]() mutable {
        if (sqloOpenQue(0, &descriptor, "PRIVQUEUE", sqlo::kPrivateQueue) != 0) return 1;
        for (uint32_t i = 0; i < 1000; ++i) {
            Image message = Image(64724).put32(0, i % 2 ? 4 : 64720).put32(4, i);
            while (sqlowque(&descriptor, header(message), 15) == sqlo::kQueueFull) continue;
        }
        return 0;
    });
    for (uint32_t i = 0; i < 1000; ++i) {
        Image message = Image(64724).put32(0, 64720);
        ASSERT_EQ(sqlorque2(&reader, header(message), sqlo::kReadWaiting, 60), 0);
        ASSERT_EQ(message.get32(0), i % 2 ? 4u : 64720u);
        ASSERT_EQ(message.get32(4), i);
    }
    EXPECT_EQ(sender.wait(), 0);
    EXPECT_EQ(sqlodque(&reader), 0);
    EXPECT_TRUE(listDirectory(directory.path()).empty());
}

TEST_F(Queues, ReportEmptyFullAndGone) {
    ASSERT_EQ(sqloique(&reader, "ONE", 1), 0);
    ASSERT_EQ(sqloOpenQue(0, &writer, "ONE", sqlo::kNamedQueue), 0);
    Image message = Image(64724).put32(0, 64720);
    EXPECT_EQ(sqlorque2(&reader, header(message), sqlo::kReadImmediate, -1), 1);

    int result = 0;
    while (result == 0) result = sqlowque(&writer, header(message), 15);
    EXPECT_EQ(result, -2495);

    Image small = Image(8).put32(0, 4);
    EXPECT_EQ(sqlorque2(&reader, header(small), sqlo::kReadWaiting, 0), 0);
    EXPECT_EQ(small.get32(0), 4u);

    sqlodque(&reader);
    EXPECT_EQ(sqlowque(&writer, header(small), 15), sqlo::kNotFound);
}

TEST_F(Queues, BelongToALivingReaderAndToOneUser) {
    ASSERT_EQ(Process([&] { return sqloique(&reader, "ONE", 1); }).wait(), 0);
    EXPECT_EQ(sqloique(&reader, "ONE", 1), 0);
    sqlo_que_desc other{};
    EXPECT_EQ(sqloique(&other, "ONE", 1), sqlo::kInUse);
    EXPECT_EQ(sqloique(&other, "../TWO", 1), sqlo::kBadArgument);
    chmod(directory.path().c_str(), 0777);
    EXPECT_EQ(sqloique(&other, "TWO", 1), sqlo::kSystemFailure);
}

TEST_F(Queues, LeftBehindGoToOnlyOneOfTheProcessesThatWantThem) {
    for (int round = 0; round < 6; ++round) {
        ASSERT_EQ(Process([&] { return sqloique(&reader, "ONE", 1); }).wait(), 0);
        int gate[2];
        ASSERT_EQ(pipe(gate), 0);
        auto contend = [&] {
            char byte = 0;
            close(gate[1]);
            if (read(gate[0], &byte, 1) != 0) return 1;
            dprintf(STDOUT_FILENO, "%d\n", sqloique(&reader, "ONE", 1));
            return pause();
        };
        Process rivals[] = {Process(contend), Process(contend), Process(contend)};
        for (int end : gate) close(end);
        std::multiset<int> results;
        for (const Process& rival : rivals) results.insert(std::stoi(rival.readLine()));
        ASSERT_EQ(results, (std::multiset{0, sqlo::kInUse, sqlo::kInUse}));
    }
}

TEST_F(Queues, ThoseThatNobodyReadsAreRemovedByTheNextOneCreated) {
    for (const char* name : {"CLPRQ1", "CLPIQ1", "CLPOQ2"}) {
        ASSERT_EQ(Process([&] { return sqloique(&reader, name, 1); }).wait(), 0);
    }
    Process living([&] {
        dprintf(STDOUT_FILENO, "%d\n", sqloique(&reader, "CLPOQ3", 1));
        return pause();
    });
    ASSERT_EQ(living.readLine(), "0");
    directory.write("notes", "");

    ASSERT_EQ(sqloique(&reader, "ONE", 1), 0);
    EXPECT_EQ(listDirectory(directory.path()),
              (std::vector<std::string>{"CLPOQ3", "ONE", "notes"}));
}

TEST_F(Queues, OneThatIsBeingCreatedIsNotTakenForLeftBehind) {
    int gate[2];
    ASSERT_EQ(pipe(gate), 0);
    Process clearing([&] {
        char byte = 0;
        close(gate[1]);
        if (read(gate[0], &byte, 1) != 1) return 1;
        dprintf(STDOUT_FILENO, "%d\n", sqloique(&reader, "OTHER", 1));
        return pause();
    });
    close(gate[0]);
    bindHalfway.meanwhile = [&] {
        EXPECT_EQ(write(gate[1], "", 1), 1);
        usleep(200'000);
    };
    ASSERT_EQ(sqloique(&reader, "ONE", 1), 0);
    close(gate[1]);
    EXPECT_EQ(clearing.readLine(), "0");
    EXPECT_EQ(sqloOpenQue(0, &writer, "ONE", sqlo::kNamedQueue), 0);
}

TEST(Memory, APoolKeepsItsLimitAndTakesItsBlocksAlong) {
    sqlo_pool pool = nullptr;
    void *first = nullptr, *second = nullptr;
    ASSERT_EQ(sqlogmpol(nullptr, 19, 100, &pool), 0);
    ASSERT_EQ(sqlogmblk(pool, 60, 0, &first), 0);
    EXPECT_EQ(sqlogmblk(pool, 41, 0, &second), -10726);
    EXPECT_EQ(sqloreallocblk(pool, 100, &first), 0);
    EXPECT_EQ(sqlofmblk(nullptr, first), 0);
    EXPECT_EQ(sqlogmblk(pool, 100, 0, &second), 0);

    sqlo_reference inner = sqloMakeReference(static_cast<char*>(second) + 4);
    EXPECT_EQ(sqloResolveReference(inner), static_cast<char*>(second) + 4);
    EXPECT_EQ(sqlofpol(pool), 0);
    if (!kReferenceAbi) {
        EXPECT_EQ(sqloResolveReference(inner), nullptr);
    }
}

TEST(Processes, OneThatHasEndedIsGoneEvenBeforeItIsWaitedFor) {
    Process child([] { return 0; });
    EXPECT_TRUE(eventually([&] { return sqlossig(0, child.pid()) == -2504; }));
    EXPECT_EQ(sqlossig(0, getpid()), 0);
    EXPECT_EQ(sqlossig(SIGTERM, 0), -2504);
}

volatile sig_atomic_t seenCode;

TEST(Signals, HandlersGetTheirContextAndComeBackWhole) {
    SavedSignal urgent(SIGURG), child(SIGCHLD);
    sqlohsig(SIGURG, sqloContextHandler([](int, int code, void*) { seenCode = code; }), nullptr);
    raise(SIGURG);
    EXPECT_EQ(seenCode, SI_TKILL);

    struct sigaction action = {};
    action.sa_sigaction = [](int, siginfo_t*, void*) {};
    action.sa_flags = SA_SIGINFO | SA_NOCLDSTOP;
    sigaction(SIGCHLD, &action, nullptr);
    sqlo_handler previous = nullptr;
    sqlohsig(SIGCHLD, SIG_IGN, &previous);
    sqlohsig(SIGCHLD, previous, nullptr);
    struct sigaction after;
    sigaction(SIGCHLD, nullptr, &after);
    EXPECT_EQ(after.sa_sigaction, action.sa_sigaction);
    EXPECT_TRUE(after.sa_flags & SA_NOCLDSTOP);
}

TEST(ValueText, Decimals) {
    struct Case {
        const char* packed;
        uint8_t precision, scale;
        const char* text;
    };
    for (const Case& c : {Case{"00150c", 5, 2, "+001.50"}, Case{"01234d", 4, 0, "-1234."},
                          Case{"012f", 2, 2, "+.12"}}) {
        char text[kDecimalTextSize];
        sqlrxd2a(fromHex(c.packed).data(), text, c.precision, c.scale);
        EXPECT_STREQ(text, c.text);
    }
}

TEST(ValueText, FloatsTimesAndHex) {
    char text[kFloatTextSize] = {};
    sqlcmhex(text, 0x0A1B, 0x00FF, 4, 4);
    EXPECT_STREQ(text, "0A1B00FF");
    sqlrxf2a(fromHex("4062c00000000000").data(), 15, text);
    EXPECT_STREQ(text, "+1.50000000000000E+002");
    sqlrxf2a(fromHex("8010000000000000").data(), 15, text);
    EXPECT_STREQ(text, "-2.22507385850720E-308");
    ScopedEnv zone("TZ", "UTC0");
    tzset();
    sqlotims(86400 + 3723, 45, text);
    EXPECT_STREQ(text, "1970-01-02 01:02:03.000045");
}

TEST(CodePages, ConversionWritesWholeCharactersOnly) {
    std::string source = fromHex("0041 d800 65e5 672c");
    char target[7];
    size_t length = sizeof target;
    ASSERT_EQ(sqlocpcv(13488, 1208, source.data(), source.size(), target, &length), 0);
    EXPECT_EQ(std::string(target, length), fromHex("'A?' e697a5"));
    EXPECT_EQ(sqlocpcv(13488, 1, source.data(), source.size(), target, &length), sqlo::kNotFound);
}

TEST(Messages, TokensAreFilledInWholeAndLinesBroken) {
    std::string name(80, 'n');
    sqlags_string tokens[] = {{80, name.data()}, {3, "999x"}};
    sqlca ca = makeSqlca();
    char text[200];
    sqlage_prepare_sqlca(&ca, 2, -3324, tokens);
    EXPECT_EQ(ca.sqlerrml, 70);
    EXPECT_GT(sqlaintp_api(text, sizeof text, 79, "veksql.mo", &ca), 0);
    EXPECT_EQ(text, "Column\n" + name + "\nhas type 999, which cannot be shown.\n");

    ca = makeSqlca(-77777);
    padText(ca.sqlerrmc, "a\377b\377");
    ca.sqlerrml = 4;
    EXPECT_LT(sqlaintp_api(text, sizeof text, 0, "veksql.mo", &ca), 0);
    EXPECT_STREQ(text, "Message -77777 has no text in veksql.mo. \"a\" \"b\"\n");
}

TEST(Trace, IsSwitchedOnAndNarrowedByTheEnvironment) {
    TempDir directory;
    ScopedEnv events("VEK_TRACE_EVENTS", "0x10");
    ScopedTrace tracing(directory.path("trace"));
    {
        TraceScope trace({Component::cpic, 7});
        trace.error(2, -1);
        trace.error(3, "cmallc");
        trace.data(4, "switched off");
        trace.result(54);
    }
    std::string written = readFile(directory.path("trace"));
    EXPECT_TRUE(contains(written, " entry cpic function 7\n"));
    EXPECT_TRUE(contains(written, " error cpic function 7 probe 2 x'FFFFFFFF'\n"));
    EXPECT_TRUE(contains(written, " error cpic function 7 probe 3 \"cmallc\"\n"));
    EXPECT_TRUE(contains(written, " exit cpic function 7 result 54\n"));
    EXPECT_FALSE(contains(written, "switched off"));
}

}  // namespace
