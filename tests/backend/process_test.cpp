// The real process, over the real queues.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <optional>

#include "command_image.h"
#include "common/bytes.h"
#include "support/files.h"
#include "support/process.h"
#include "support/vek_signals.h"
#include "vek/process.h"

namespace {

constexpr int kEnd = -1;
constexpr int kBackup = 1;
constexpr int kSelect = 57;
constexpr int kExecute = 61;
constexpr int kTerminate = 64;
constexpr int kPatience = 30;

constexpr const char* kScripted = "../tests/bin/vekbp_scripted";

// Written by a signal handler, hence the one integer type that the language lets a handler assign
// without locks or atomics.
volatile sig_atomic_t farewells = 0;

// The header is the start of the message itself, so the string must be long enough to hold one and
// must outlive the pointer.
sqlo_msg_hdr* headerOf(std::string& message) {
    return reinterpret_cast<sqlo_msg_hdr*>(message.data());
}

/// A process that does nothing, for the back end to watch.
int idle() {
    // Returns only after a caught signal; one with the default action ends the process here.
    pause();
    return 0;
}

class FrontEnd {
public:
    /// Announces itself, with auto-commit and prompting on. Waits of 0 make the back end notice at
    /// once when a process has gone.
    FrontEnd(pid_t parent, const char* name, pid_t pid = getpid(), int wait = kPatience) {
        // The queue for the answers has to exist before the announcement goes out, because the
        // back end opens it as soon as it takes the request.
        EXPECT_EQ(sqloique(&own_, name, 1), 0);
        sqlo_que_desc requests{};
        open(requests, "CLPRQ" + std::to_string(parent));
        open(commands_, "CLPIQ" + std::to_string(parent));
        // The length at 0 leaves out its own four bytes: 4160 - 4 = 4156. The queue to answer on
        // follows at 4 and the process to watch at 24. The four bytes at 28 stay zero for the back
        // end's process number.
        start_ = Image(4160).put32(0, 4156).put(4, asText(bytesOf(own_))).put32(24, pid);
        start_.put32(32 + 8, wait).put32(32 + 12, wait).put16(32 + 16, 0x0101).put(4000, "its own");
        EXPECT_EQ(sqlowque(&requests, headerOf(start_.bytes), 0), 0);
        sqlocque(&requests);
    }
    ~FrontEnd() {
        sqlocque(&commands_);
        sqlodque(&own_);
    }

    void expectEcho(pid_t backEnd) {
        // The announcement comes back unchanged except for the back end's process number at 28, so
        // a stray write anywhere else in its 4160 bytes shows up here.
        EXPECT_TRUE(receive().image.bytes == start_.put32(28, backEnd).bytes);
    }

    // Taken by value because the queue call wants a header that can be modified.
    void write(std::string message) { EXPECT_EQ(sqlowque(&commands_, headerOf(message), 0), 0); }
    void send(int code, const char* text = "") { write(commandImage(code, Image(text)).bytes); }

    bool isIdle() {
        sqlo_msg_hdr header{0};
        // Reads without waiting, so this tells about the present moment only. It proves something
        // only after an exchange that shows how far the back end has got.
        return sqlorque2(&own_, &header, sqlo::kReadImmediate, 0) == sqlo::kNothingArrived;
    }

    Sent receive() {
        std::string buffer = commandImage(0).bytes;
        require(eventually(
                    [&] { return sqlorque2(&own_, headerOf(buffer), sqlo::kReadWaiting, 1) == 0; }),
                "a message");
        return Sent(*headerOf(buffer));
    }

    /// All that arrives up to and with the given number of replies.
    std::string transcript(int replies) {
        // A reply counts as 1 and a line of output as 0, so the loop ends right after the last
        // reply wanted. A select needs 2, one before its rows and one after them.
        std::vector<Sent> messages;
        while (replies > 0) replies -= messages.emplace_back(receive()).isReply();
        return transcriptOf(messages);
    }

private:
    static void open(sqlo_que_desc& queue, const std::string& name) {
        // Retries because the back end creates these queues itself and may not have got that far
        // when the test starts to open them.
        require(eventually(
                    [&] { return sqloOpenQue(0, &queue, name.c_str(), sqlo::kNamedQueue) == 0; }),
                name);
    }

    sqlo_que_desc own_{};
    sqlo_que_desc commands_{};
    Image start_;
};

class BackEndProcess : public testing::Test {
protected:
    void TearDown() override {
        // Runs after the test's local front ends have removed their queues but before the members
        // are destroyed. The back end must therefore have ended by then and taken its two queues
        // with it.
        EXPECT_EQ(listDirectory(queues_.path()), std::vector<std::string>());
    }

    void start(const char* program = kScripted, const char* wait = "30") {
        // The parent's process number also names the queues, so back ends with different parents
        // don't share any.
        backEnd_.emplace(builtProgram(program, {std::to_string(parent_.pid()), wait}));
    }

    void terminate(FrontEnd& frontEnd) {
        frontEnd.send(kTerminate);
        EXPECT_EQ(frontEnd.transcript(1), "<reply 0>\n");
        EXPECT_EQ(backEnd_->wait(), 0);
    }

    /// Waits until the trace has the text.
    bool traced(const std::string& text) {
        return eventually([&] { return contains(readFile(files_.path("trace")), text); });
    }

    // The order of these members matters. The directories must exist before the variables name
    // them, and the variables must be set before a process starts and inherits them. Destruction
    // runs the other way, so the processes go first and the directories last.
    TempDir queues_;
    TempDir files_;
    ScopedEnv queueDirectory_{"VEK_QUEUE_DIR", queues_.path()};
    ScopedEnv trace_{"VEK_TRACE", files_.path("trace")};
    ScopedEnv log_{"STATEMENT_LOG", files_.path("log")};
    Process parent_{idle};
    std::optional<Process> backEnd_;
};

TEST_F(BackEndProcess, BothBuildsServeTwoFrontEndsInTurn) {
    for (const char* program : {"vekbp_r", "vekbp_s"}) {
        SCOPED_TRACE(program);
        start(program);
        FrontEnd first(parent_.pid(), "first");
        first.expectEcho(backEnd_->pid());
        FrontEnd second(parent_.pid(), "second");
        // Neither 62 nor 63 is answered, so the first reply to arrive belongs to 100, which is
        // refused with -9001.
        first.send(62);
        first.send(63);
        first.send(100);
        EXPECT_EQ(first.transcript(1), "<reply -9001>\n");
        // The second front end has already announced itself, but it waits in the request queue
        // until the first one sends its end.
        EXPECT_TRUE(second.isIdle());

        first.send(kEnd);
        second.expectEcho(backEnd_->pid());
        terminate(second);
        EXPECT_TRUE(first.isIdle());
    }
}

TEST_F(BackEndProcess, RefusesWrongArguments) {
    // The first two have the wrong number of arguments. The third has the right number and fails
    // later, when the request queue is created.
    for (const Command& arguments : {Command{"1"}, {"1", "1", "1"}, {"123456789012", "1"}}) {
        EXPECT_EQ(run(builtProgram("vekbp_s", arguments)).status, 1);
    }
    EXPECT_TRUE(traced("function 97 probe 0 \"BPSYSERR: Incorrect number of arguments\""));
    EXPECT_TRUE(traced("function 40 probe 4 \"BPSYSERR: Cannot create RQ\""));
}

TEST_F(BackEndProcess, ASecondOneLeavesTheQueuesOfTheFirstAlone) {
    start();
    FrontEnd frontEnd(parent_.pid(), "front");
    frontEnd.expectEcho(backEnd_->pid());
    EXPECT_EQ(run(builtProgram("vekbp_s", {std::to_string(parent_.pid()), "1"})).status, 1);
    // The two queues of the first back end and the front end's own. The second start must neither
    // remove nor replace them.
    EXPECT_EQ(listDirectory(queues_.path()).size(), 3U);
    terminate(frontEnd);
}

TEST_F(BackEndProcess, TheNextOneClearsAwayTheQueuesOfOneThatWasKilled) {
    start();
    FrontEnd first(parent_.pid(), "first");
    first.expectEcho(backEnd_->pid());
    backEnd_->signal(SIGKILL);
    EXPECT_EQ(backEnd_->wait(), 128 + SIGKILL);

    // A different parent gives the new queues other names. The old ones can then disappear only by
    // being cleared away, not by being used again.
    Process otherParent(idle);
    const std::string other = std::to_string(otherParent.pid());
    backEnd_.emplace(builtProgram(kScripted, {other, "30"}));
    FrontEnd second(otherParent.pid(), "second");
    second.expectEcho(backEnd_->pid());
    EXPECT_EQ(listDirectory(queues_.path()),
              (std::vector<std::string>{"CLPIQ" + other, "CLPRQ" + other, "first", "second"}));
    terminate(second);
}

TEST_F(BackEndProcess, AnswersASelectWithReplyLinesAndReply) {
    start();
    FrontEnd frontEnd(parent_.pid(), "front");
    frontEnd.expectEcho(backEnd_->pid());
    frontEnd.send(kSelect, "select people");
    EXPECT_EQ(frontEnd.transcript(2),
              "<reply 0>\n"
              "\n"
              "ID          NAME    \n"
              "----------- --------\n"
              "          1 Ada     \n"
              "          2 -       \n"
              "\n"
              "<1>  2 row(s) selected.\n\n"
              "<last 0>\n"
              "<reply 0>\n");
    terminate(frontEnd);
    // The commit comes from the auto-commit flag in the announcement; the statement didn't ask for
    // it.
    EXPECT_EQ(readFile(files_.path("log")),
              "PREPARE 201 select people\nOPEN 201\nCLOSE 201\nCOMMIT 0\n");
    // The request code in hex: 0x39 is 3 * 16 + 9 = 57, the select.
    EXPECT_TRUE(traced("data backend function 179 probe 2 x'00000039'"));
}

TEST_F(BackEndProcess, KeepsExtraBlocksUntilTheFrontEndIsDone) {
    start();
    FrontEnd frontEnd(parent_.pid(), "front");
    frontEnd.expectEcho(backEnd_->pid());
    Image backup = commandImage(kBackup, Image().put32(0x68, 1).put16(0x282, 1).put(0x287, "/"));
    // The blocks are announced in the image before it is written, since the command goes first and
    // tells the back end what follows. The first is 100004 bytes long, far more than its text.
    std::string blocks[] = {announceBlock(backup, 0, std::string("list").append(100000, '\0')),
                            announceBlock(backup, 4, "")};
    frontEnd.write(backup.put32(at::kPwprompt, 1).bytes);
    for (const std::string& block : blocks) frontEnd.write(block);

    Image warning = frontEnd.receive().image;
    EXPECT_EQ(warning.get32(at::kSqlcode), 1U);
    EXPECT_EQ(warning.get32(at::kBlockFlag), 0U);
    // Sends the same image back to continue, without the blocks. The second "BACKUP list" in the
    // log shows that the back end still had the first one.
    frontEnd.write(warning.put16(at::kParm + 0x30, 2).bytes);

    Image done = frontEnd.receive().image;
    EXPECT_EQ(done.get32(at::kSqlcode), 0U);
    EXPECT_NE(done.get32(at::blockReference(4)), 0U);
    EXPECT_EQ(readFile(files_.path("log")), "BACKUP list\nBACKUP list\n");
    // Request 18 gives the blocks up. Until then their references must stay set, and afterwards
    // both must be zero, which the OR below checks at once.
    frontEnd.write(done.put32(at::kRequestCode, 18).bytes);

    Image freed = frontEnd.receive().image;
    EXPECT_EQ(freed.get32(at::blockReference(0)) | freed.get32(at::blockReference(4)), 0U);
    terminate(frontEnd);
}

TEST_F(BackEndProcess, FindsItsQueuesAgainAfterChangingDirectory) {
    ASSERT_EQ(chdir(queues_.path().c_str()), 0);
    {
        // The back end inherits the relative path when it starts. The test itself is back on the
        // full path after this block, so a failure to find "." again can only be the back end's.
        ScopedEnv relative("VEK_QUEUE_DIR", ".");
        start();
    }
    FrontEnd first(parent_.pid(), "first");
    first.expectEcho(backEnd_->pid());
    first.write(commandImage(kBackup, Image().put(0x287, "/")).bytes);
    first.receive();
    first.send(kEnd);

    FrontEnd second(parent_.pid(), "second");
    second.expectEcho(backEnd_->pid());
    terminate(second);
}

TEST_F(BackEndProcess, AnInterruptEndsRowsOrAStatementButNotTheProcess) {
    start();
    FrontEnd frontEnd(parent_.pid(), "front");
    frontEnd.expectEcho(backEnd_->pid());
    frontEnd.send(kSelect, "select endless");
    while (!contains(frontEnd.receive().text(), "Ada")) continue;
    backEnd_->signal(SIGUSR2);
    std::string rest = frontEnd.transcript(1);
    // One row was already read in the loop above. Each newline before the blank line that precedes
    // the count ends one more, so two further rows make 1 + 2 = 3.
    size_t rows = 1 + std::count(rest.begin(), rest.begin() + rest.find("\n<1>"), '\n');
    EXPECT_TRUE(rest.ends_with("<1>  " + std::to_string(rows) +
                               " row(s) selected.\n\n<last 0>\n<reply 0>\n"))
        << rest;

    frontEnd.send(kExecute, "slow");
    // The signal must arrive while the statement runs, so wait until the log shows that it has
    // begun. An interrupted statement ends with -952, whereas interrupted rows end with a normal
    // count and 0.
    ASSERT_TRUE(eventually([&] { return contains(readFile(files_.path("log")), "slow"); }));
    backEnd_->signal(SIGUSR2);
    EXPECT_EQ(frontEnd.transcript(1), "<reply -952>\n");

    // Sent while no command is running; waiting for the trace makes sure that the last signal was
    // handled before the next select.
    backEnd_->signal(SIGINT);
    backEnd_->signal(SIGURG);
    EXPECT_TRUE(traced("signal " + std::to_string(SIGURG)));
    frontEnd.send(kSelect, "select people");
    EXPECT_TRUE(contains(frontEnd.transcript(2), "2 row(s)"));
    terminate(frontEnd);
}

TEST_F(BackEndProcess, OutlivesFrontEndsThatDie) {
    start();
    {
        Process process(idle);
        // The process it names ends with this block. With waits of 0 the back end notices that and
        // goes back to the request queue.
        FrontEnd silent(parent_.pid(), "silent", process.pid(), 0);
        silent.expectEcho(backEnd_->pid());
    }
    {
        FrontEnd hasty(parent_.pid(), "hasty");
        hasty.expectEcho(backEnd_->pid());
        hasty.send(kSelect, "select endless");
        hasty.send(kExecute, "left behind");
        // One message shows that the select has begun. The front end then removes its queue while
        // rows are still coming, so a write fails; its process lives on, so that failure is the
        // only sign.
        hasty.receive();
    }
    FrontEnd last(parent_.pid(), "last");
    last.expectEcho(backEnd_->pid());
    terminate(last);
    // The command queued behind the select must not run for a front end that has gone, so the log
    // has no trace of it.
    EXPECT_EQ(readFile(files_.path("log")), "PREPARE 201 select endless\nOPEN 201\nCLOSE 201\n");
    EXPECT_TRUE(traced("function 37 probe 60 \"BPSYSERR: FP terminated, return to RQ\""));
    EXPECT_TRUE(traced("function 42 probe 2 \"BPSYSERR: Cannot write msgline\""));
}

TEST_F(BackEndProcess, EndsWithTheParentOfItsFrontEnds) {
    start(kScripted, "0");
    {
        FrontEnd frontEnd(parent_.pid(), "front", getpid(), 0);
        frontEnd.expectEcho(backEnd_->pid());
        frontEnd.send(kEnd);
    }
    // No front end is being served now, so the back end is waiting for requests when the parent
    // dies, and that counts as a normal end.
    parent_.signal(SIGKILL);
    EXPECT_EQ(backEnd_->wait(), 0);
    EXPECT_TRUE(traced("function 37 probe 10 \"BPSYSERR: fp parent terminated\""));
}

TEST_F(BackEndProcess, EndsWithResultThreeWhenItCouldNotAnswerTheLastFrontEnd) {
    start(kScripted, "0");
    sqlo_que_desc requests{};
    const std::string name = "CLPRQ" + std::to_string(parent_.pid());
    ASSERT_TRUE(eventually(
        [&] { return sqloOpenQue(0, &requests, name.c_str(), sqlo::kNamedQueue) == 0; }));
    // Its own queue, which the back end answers on, does not exist.
    std::string message = Image(4160).put32(0, 4156).put(4, "nobody").put32(24, getpid()).bytes;
    EXPECT_EQ(sqlowque(&requests, headerOf(message), 0), 0);
    sqlocque(&requests);
    EXPECT_TRUE(traced("function 37 probe 200 \"BPSYSERR: Cannot open OQ\""));

    parent_.signal(SIGKILL);
    // The dead parent ends the process as in the test before, but the failed answer is remembered
    // and turns the result from 0 into 3.
    EXPECT_EQ(backEnd_->wait(), 3);
}

TEST_F(BackEndProcess, AFatalSignalReachesEveryWaitingFrontEnd) {
    SavedSignal interrupt(SIGUSR2);
    signal(SIGUSR2, [](int) { farewells = farewells + 1; });
    for (auto [number, text] :
         {std::pair{SIGTERM, "bp_sig signal"}, {SIGABRT, "bp_sigterm signal"}}) {
        SCOPED_TRACE(text);
        farewells = 0;
        start();
        FrontEnd served(parent_.pid(), "served");
        served.expectEcho(backEnd_->pid());
        Process process([] {
            // The child inherits the counting handler and would survive the signal with it. The
            // line "ready" tells the test that the default action is back, and the flush is needed
            // because output to a pipe is buffered.
            signal(SIGUSR2, SIG_DFL);
            puts("ready");
            fflush(stdout);
            return idle();
        });
        process.readLine();
        FrontEnd waiting(parent_.pid(), "waiting", process.pid());

        backEnd_->signal(number);
        EXPECT_EQ(backEnd_->wait(), 1);
        EXPECT_EQ(process.wait(), 128 + SIGUSR2);
        // The served front end is this very process, so it counts one signal. The waiting one has
        // only queued its announcement, yet is signalled as well and dies of it.
        EXPECT_TRUE(eventually([] { return farewells == 1; }));
        EXPECT_TRUE(traced(text));
        // Even on a fatal signal the back end removes its own two queues and leaves those of the
        // front ends to their owners.
        EXPECT_EQ(listDirectory(queues_.path()), (std::vector<std::string>{"served", "waiting"}));
    }
}

}  // namespace
