// The command cycle, the replies and the helpers that handlers share.
#include "backend/process/catalog_lines.h"
#include "backend/process/extra_blocks.h"
#include "backend/process/helpers.h"
#include "backend/process/replies.h"
#include "backend/process/request_loop.h"
#include "backend/process/signals.h"
#include "common/scope_guard.h"
#include "harness.h"
#include "support/files.h"

namespace {

using Conversation = BackEndTest;

// Codes of requests that the tests send. They are plain numbers because a command image stores the
// code as a 32-bit word.
constexpr int kFreeBlocks = 18;
// The handler for this code sends no reply of its own: serve returns an empty transcript, and a
// test that needs the reply block has to send it itself.
constexpr int kNoReply = 62;
constexpr int kCommit = 5;
constexpr int kMalformed = -9001;

// The result of the link call separates a missing block from an empty one: std::nullopt means that
// it could not be linked, "" that it was linked and holds nothing.
std::optional<std::string> linked(int index) {
    MutableBytes payload;
    if (clp_linkbpblk(&payload, index) != 0) return std::nullopt;
    return std::string(asText(payload));
}

/// Brings blocks 1 and 3, and returns the reply of a handler that keeps them.
Image keepTwoBlocks() {
    Image command = commandImage(kNoReply);
    serve(command, {announceBlock(command, 1, "first"), announceBlock(command, 3, "")});
    // The flag is part of the block that clp_send_cmdcb sends, so it has to be cleared before the
    // call. The image returned here is later served without any block messages.
    clpbGlob.cmdcb.bpblk_flag = 0;
    clp_send_cmdcb();
    return queues.output.back().image;
}

TEST_F(Conversation, KeepsBlocksForACommandThatComesAgainUntilTheyAreFreed) {
    Image kept = keepTwoBlocks();
    // No messages come with the command this time, so the texts found below can only stem from the
    // blocks that the earlier command brought.
    EXPECT_EQ(serve(kept).transcript(), "");
    EXPECT_EQ(linked(0), std::nullopt);
    EXPECT_EQ(linked(1), "first");
    EXPECT_EQ(linked(3), "");
    EXPECT_EQ(linked(5), std::nullopt);

    Image freed = serve(kept.put32(at::kRequestCode, kFreeBlocks)).reply();
    EXPECT_EQ(freed.get32(at::kBlockFlag), 0U);
    // The bitwise or is 0 only when both references are 0.
    EXPECT_EQ(freed.get32(at::blockReference(1)) | freed.get32(at::blockReference(3)), 0U);
    EXPECT_EQ(allocations.live, 0);

    // Only the request code of kept was changed, so it still carries the references from before
    // the release. Such stale references must find nothing.
    serve(kept.put32(at::kRequestCode, kNoReply));
    EXPECT_EQ(linked(1), std::nullopt);
}

TEST_F(Conversation, NeverFollowsAReferenceOfTheFrontEnd) {
    Image forged = keepTwoBlocks();
    // The made-up value goes into descriptors 0 to 4 and so overwrites the genuine references in 1
    // and 3.
    for (int i = 0; i < 5; ++i) forged.put32(at::blockReference(i), 0x7654321);
    serve(forged);
    EXPECT_EQ(linked(1), std::nullopt);
    // Without a genuine reference the release reports success but does not reach the two blocks,
    // which stay live.
    EXPECT_EQ(serve(forged.put32(at::kRequestCode, kFreeBlocks)).result, 0);
    EXPECT_EQ(allocations.live, 2);

    // The next command that brings blocks displaces the two left behind: the count stays at 2
    // instead of rising to 4.
    keepTwoBlocks();
    EXPECT_EQ(allocations.live, 2);
}

TEST_F(Conversation, StopsWithoutAReplyWhenABlockCannotBeHad) {
    // Each case fails at another point: a size that is refused, an allocation that fails at once,
    // and an input list that is already empty when the block is to be read.
    struct {
        const char* what;
        uint32_t size;
        int failAfter;
        size_t messages;
    } cases[] = {{"too small", 3, -1, 1}, {"no memory", 8, 0, 1}, {"never comes", 8, -1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // serve does not clear this flag, so without the reset the check below could be met by the
        // case before.
        clpbGlob.stop_bp = 0;
        allocations.failAfter = c.failAfter;
        Image command = commandImage(kCommit);
        // announceBlock runs even when the count is 0. The command then announces a block for
        // which the vector holds no message.
        std::vector<std::string> messages(c.messages, announceBlock(command, 0, "data"));
        // The size is written after announceBlock has run, so that this value is the one that the
        // back end sees.
        Exchange exchange = serve(command.put32(at::blockSize(0), c.size), messages);
        EXPECT_EQ(exchange.result, 1);
        EXPECT_EQ(exchange.transcript() + statements.log, "");
        EXPECT_TRUE(clpbGlob.stop_bp && clpbGlob.end_conv);
    }
}

TEST_F(Conversation, RefusesShortMessagesAndUnknownCodes) {
    for (int code : {72, -2, INT32_MIN}) EXPECT_EQ(runCommand(code).sqlcode(), kMalformed) << code;

    // Leaves a text in the back end's parameter area, which the reply to the cut command that
    // follows must not hand back.
    runCommand(kNoReply, Image("an earlier secret"));
    // This message ends exactly where the parameter area would begin.
    Exchange cut = serve(Image(commandImage(kCommit).bytes.substr(0, at::kParm)));
    EXPECT_EQ(cut.sqlcode(), kMalformed);
    EXPECT_EQ(cut.parm().text(0), "");

    Image command = commandImage(kCommit);
    std::string shortBlock = announceBlock(command, 0, "data").substr(0, 6);
    EXPECT_EQ(serve(command, {shortBlock, announceBlock(command, 1, "more")}).sqlcode(),
              kMalformed);
    // Block 1 must be read although block 0 was already bad. Left in the queue, it would be taken
    // for the next command.
    EXPECT_TRUE(queues.input.empty());
    EXPECT_EQ(allocations.live, 0);
    EXPECT_EQ(statements.log, "");
    EXPECT_FALSE(clpbGlob.stop_bp || clpbGlob.end_conv);
}

TEST_F(Conversation, EndsOnlyItselfOrTheProcessAsItsFailureDemands) {
    TempDir directory;
    ScopedEnv queueDirectory("VEK_QUEUE_DIR", directory.path());
    // The harness does not replace sqloique, so this queue really exists and a start that names
    // "front" can open it. No queue is made for "nobody".
    sqlo_que_desc own{};
    ASSERT_EQ(sqloique(&own, "front", 1), 0);
    // Declared after the directory and its setting, the guard runs before either of them is
    // undone.
    ScopeGuard destroy([&] { sqlodque(&own); });
    const std::string start = Image(4160).put(4, "front").bytes;
    const std::string unreachable = Image(4160).put(4, "nobody").bytes;
    const std::string end = commandImage(-1).bytes;
    const std::string terminate = commandImage(64).bytes;
    Image keeping = commandImage(kNoReply);
    const std::string block = announceBlock(keeping, 2, "kept");

    // Successful writes are counted in sent: one echo for each start that is accepted and one
    // reply to terminate, while keeping and end add none. The first case therefore gives 1 + 0 + 0
    // + 1 + 1 = 3.
    struct {
        const char* what;
        std::deque<std::string> input;
        int firstWrite;
        size_t sent;
        int result;
    } cases[] = {
        {"kept blocks", {start, keeping.bytes, block, end, start, terminate}, 0, 3, 0},
        {"short start", {start.substr(0, 44), start, terminate}, 0, 2, 0},
        {"no queue", {unreachable, start, terminate}, 0, 2, 0},
        {"failed echo", {start, start, terminate}, sqlo::kNotFound, 2, 0},
        {"unreadable requests", {start, end}, 0, 1, 1},
        {"unreadable commands", {start}, 0, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int failure = c.firstWrite;
        // std::exchange yields the failure once and 0 from then on, so it hits the first write of
        // the case alone. Assigning the whole struct also empties output, which keeps the count
        // per case.
        queues = {.input = c.input, .beforeWrite = [&] { return std::exchange(failure, 0); }};
        EXPECT_EQ(clp_bp_con(), c.result);
        EXPECT_EQ(queues.output.size(), c.sent);
        EXPECT_EQ(allocations.live, 0);
    }

    // Where kNotFound above ended one conversation, a queue that stays full ends the loop, so the
    // second start is left unread.
    queues = {.input = {start, start}, .beforeWrite = [] { return sqlo::kQueueFull; }};
    EXPECT_EQ(clp_bp_con(), 1);
    EXPECT_EQ(queues.input.size(), 1U);
}

TEST_F(Conversation, TakesNewOptionsAndReturnsTheFrontEndsBytes) {
    Image parm = Image().put32(8, 7).put32(12, -9).put8(16, 1).put8(17, 2).put8(28, 3);
    Image command = commandImage(65, parm).put(12, std::string(1024, 'f')).put32(1076, 0x01020304);
    EXPECT_TRUE(serve(command).reply().bytes == command.bytes);
    EXPECT_EQ(options().rq_wait, 7);
    EXPECT_EQ(options().iq_wait, -9);
    // Folds three options into one number: 1 * 100 + 2 * 10 + 3.
    EXPECT_EQ(options().autocommit * 100 + options().prompting * 10 + options().show_warnings, 123);
}

TEST_F(Conversation, WritesPatientlyAndGivesUpInTheEnd) {
    int attempts = 0;
    // Attempts 1 and 2 find the queue full and the third succeeds. That makes two pauses of 20 and
    // one of 1 after the success.
    queues.beforeWrite = [&] { return ++attempts < 3 ? sqlo::kQueueFull : 0; };
    EXPECT_EQ(sendText(""), 0);
    // The first four bytes hold the length 9, which leaves out those four bytes themselves: the
    // message has 13.
    EXPECT_EQ(toHex(queues.output.back().image.bytes), "00000009000000000000000000");
    EXPECT_EQ(queues.pauses, (std::vector<unsigned>{20, 20, 1}));

    queues.beforeWrite = [] { return sqlo::kNotFound; };
    EXPECT_EQ(clp_send_cmdcb(), 3);
    EXPECT_TRUE(clpbGlob.end_conv && !clpbGlob.stop_bp);

    attempts = 0;
    queues.beforeWrite = [&] { return ++attempts, sqlo::kQueueFull; };
    EXPECT_EQ(sendBlankLine(), 1);
    EXPECT_EQ(attempts, 1024);
    EXPECT_TRUE(clpbGlob.stop_bp);
}

TEST_F(Conversation, IgnoresAnInterruptThatComesWhileOneIsHandled) {
    ASSERT_EQ(handleSignals(), 0);
    statements.onInterrupt = [] {
        // The condition limits the nesting. A back end that did handle the inner signal would
        // bring the count to 2 and fail the check, rather than recurse without end.
        if (statements.interrupts == 1) raise(SIGUSR2);
    };
    raise(SIGUSR2);
    EXPECT_EQ(statements.interrupts, 1);
    EXPECT_TRUE(clpbGlob.interrupted && !clpbGlob.end_conv && !clpbGlob.stop_bp);
    // The second signal, raised after the first was dealt with, must count again.
    raise(SIGUSR2);
    EXPECT_EQ(statements.interrupts, 2);
}

TEST_F(Conversation, LeavesTheSignalsAsItFoundThem) {
    auto handlers = [] {
        std::vector<void*> all(NSIG);
        for (int number = 1; number < NSIG; ++number) {
            // The zeroed structure gives a null entry for a number that sigaction rejects, the
            // same in both lists. Entry 0 stays null as well, since signals count from 1.
            struct sigaction action {};
            sigaction(number, nullptr, &action);
            all[number] = reinterpret_cast<void*>(action.sa_handler);
        }
        return all;
    };
    const std::vector<void*> before = handlers();
    ASSERT_EQ(handleSignals(), 0);
    // The test framework calls TearDown once more after the body, so it has to bear running twice.
    TearDown();
    EXPECT_EQ(handlers(), before);
}

TEST_F(Conversation, KnowsAServerByItsFifthToken) {
    std::pair<const char*, int> cases[] = {
        {"QVEK/PINE", 5},  {"QVEK/MIRA", 4}, {"QMIRA DBM", 4},   {"QVEK/QUILL", 6},
        {"QVEK/BRANT", 6}, {"QVEK/KEM", 6},  {"QVEK/GARNET", 3}, {"qvek/garnet", 99},
    };
    for (auto [name, type] : cases) {
        // The empty third token counts, which makes the name the fifth. The call below leaves it
        // out, the name moves to fourth place and is no longer recognised.
        clp_prep_sqlca(&commandSqlca(), 0, nullptr, {"1", "819", "", "DB", name, "more"});
        EXPECT_EQ(int(clp_find_srv_type()), type) << name;
    }
    clp_prep_sqlca(&commandSqlca(), 0, nullptr, {"1", "819", "DB", "QVEK/PINE"});
    EXPECT_EQ(int(clp_find_srv_type()), 99);
}

TEST(Helpers, MeasureAndTrimText) {
    // Widths are columns and not bytes: the four bytes of the first and the last text take 2, and
    // the middle text takes 2 + 1 + 2 = 5.
    EXPECT_EQ(clp_find_width(fromHex("8eb1 8eb2"), 954), 2);
    EXPECT_EQ(clp_find_width(fromHex("b4c1 'a' bbfa"), 954), 5);
    EXPECT_EQ(clp_find_width(fromHex("8ea2a1a1"), 964), 2);

    auto strip = [](std::string text, Strip mode) {
        return std::string(clp_strstrip(text.data(), text.size(), mode));
    };
    EXPECT_EQ(strip(" \ta b\t ", Strip::both), "a b");
    EXPECT_EQ(strip("  ab  ", Strip::leading), "ab  ");
    EXPECT_EQ(strip("  ab  ", Strip::trailing), "  ab");
    EXPECT_EQ(strip("   ", Strip::both), "");

    auto firstLine = [](std::string text, bool blank) {
        // The size includes the terminating zero. With blank set, "\nabc\ndef" loses its leading
        // newline, the next newline turns into a blank and the text ends there.
        clp_remove_newline({text.data(), text.size() + 1}, blank);
        return std::string(text.c_str());
    };
    EXPECT_EQ(firstLine("\nabc\ndef", true), "abc ");
    EXPECT_EQ(firstLine("abc\n", false), "abc");
    EXPECT_EQ(firstLine("\n\n", true), "");
}

}  // namespace
