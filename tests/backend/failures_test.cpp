// The start-up and the request loop over services that fail on request: which failure stops what,
// what it leaves in the trace and the error log, and the result that the loop ends with.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <deque>
#include <optional>

#include "backend/process/extra_blocks.h"
#include "backend/process/request_loop.h"
#include "backend/process/startup.h"
#include "command_image.h"
#include "vek/memory.h"
#include "vek/process.h"
#include "vek/trace.h"

namespace {

// A number of its own shows in the trace that a service's result was recorded, and not a result
// such as 1 that the back end chose.
constexpr int kFailure = -4103;
constexpr pid_t kParent = 77;
constexpr pid_t kFrontEnd = 99;

/// The doubles below: what they are told to do, and what they were asked.
struct Services {
    std::string failing;        ///< the one call that fails, as `calls` names it
    int failingSignalCall = 0;  ///< counted from 1 over both signal calls
    int signalCalls = 0;
    int writes = 0;
    int writeResult = 0;
    /// What reads of any queue deliver; an empty one is a wait that runs out. Reads fail after.
    std::deque<std::optional<std::string>> arrivals;
    std::string calls;
    std::string trace;  ///< every record, each followed by " | "
};
// The replacements below are free functions with fixed signatures, so their orders and their notes
// have to live in a global.
Services services;

// The call is noted before it is compared, so a failing call is listed too. An empty `failing`
// matches nothing, because every call has a name.
int answer(const std::string& call) {
    services.calls += call + " ";
    return call == services.failing ? kFailure : 0;
}

void note(const std::string& record) { services.trace += record + " | "; }

// The id is split into its four bytes, highest first. An error record of exactly four bytes is
// shown as a signed number and anything else as text, so kFailure from probe 11 of function 36
// reads "36/11 #-4103".
std::string recordOf(uint32_t probeId, Bytes bytes) {
    auto [kind, component, function, probe] = be32(probeId).bytes;
    std::string shown = std::to_string(function) + "/" + std::to_string(probe) + " ";
    if (kind == kTraceError.code && bytes.size() == sizeof(sbe32)) {
        return shown + "#" + std::to_string(ByteReader(bytes).read<sbe32>());
    }
    return shown + std::string(asText(bytes));
}

}  // namespace

// The parent given here is 1, so a parentPid of 77 after the start-up can only come from the
// program's argument.
int sqlogpid(sqlo_pidinfo* info) {
    *info = {.parent = 1, .pid = 4242};
    return answer("pid");
}

int sqloexitlist(int mode, sqlo_exit_routine) { return answer("exitlist:" + std::to_string(mode)); }

// Signal calls are counted but not listed in `calls`; the failing one is chosen by its number.
int sqlohsig(int, sqlo_handler, sqlo_handler*) {
    return ++services.signalCalls == services.failingSignalCall ? kFailure : 0;
}
// Goes through sqlohsig, so that both functions share one count.
int sqloGroupSignals(int signal, sqlo_handler handler) {
    return sqlohsig(signal, handler, nullptr);
}

// The name is filled in even when the creation is then reported as failed.
int sqloique(sqlo_que_desc* queue, const char* name, int) {
    copyText(queue->name, name);
    return answer(std::string("create:") + name);
}
// The name has to be noted before the descriptor is cleared. The answer is dropped, so this call
// cannot be made to fail.
int sqlodque(sqlo_que_desc* queue) {
    answer("destroy:" + std::string(fieldText(queue->name)));
    *queue = {};
    return 0;
}

int sqloOpenQue(int, sqlo_que_desc*, const char*, int) { return answer("open"); }
int sqlocque(sqlo_que_desc*) { return answer("close"); }
// Writes are counted instead of listed, since a full queue brings 1024 of them.
int sqlowque(sqlo_que_desc*, const sqlo_msg_hdr*, int) {
    ++services.writes;
    return services.writeResult;
}
// Returns at once, so that the pauses between 1024 attempts cost no time.
void sqlorest(unsigned) {}

// Both processes that the tests name count as gone and all others as running. The probe is noted,
// but `failing` has no effect on it.
int sqlossig(int, pid_t pid) {
    answer("probe:" + std::to_string(pid));
    return pid == kParent || pid == kFrontEnd ? sqlo::kNoSuchProcess : 0;
}

int sqlorque2(sqlo_que_desc*, sqlo_msg_hdr* message, int, int) {
    // A read has three outcomes: failure once the list is used up, a wait that runs out for an
    // empty entry, and otherwise a message.
    if (services.arrivals.empty()) return kFailure;
    std::optional<std::string> arrival = std::move(services.arrivals.front());
    services.arrivals.pop_front();
    if (!arrival) return sqlo::kNothingArrived;
    // On entry the length is the room that the caller has behind the header; on return it is what
    // arrived, again without the header. An arrival must therefore be at least as long as the
    // header.
    MutableBytes room(reinterpret_cast<uint8_t*>(message), sizeof *message + message->length);
    message->length = copyBytes(room, asBytes(*arrival)) - sizeof *message;
    return 0;
}

int sqlogmblk(sqlo_pool pool, size_t size, unsigned flags, void** block) {
    if (answer("allocate") != 0) return kFailure;
    // RTLD_NEXT finds the definition that comes after this one. Calling sqlogmblk by its name
    // would end up here again.
    static auto* real = reinterpret_cast<decltype(sqlogmblk)*>(dlsym(RTLD_NEXT, "sqlogmblk"));
    return real(pool, size, flags, block);
}

// Reports errors and data as switched on, because the expected traces consist largely of such
// records.
uint32_t _sqltevents() { return kTraceError.event | kTraceData.event; }
// Entry and return are written as brackets, "(36" and "36)1", so a trace shows which function ran
// inside which and what it returned.
void sqltEntr_fnc(Component, int function) { note("(" + std::to_string(function)); }
void sqltRet_fnc(Component, int function, int32_t result) {
    note(std::to_string(function) + ")" + std::to_string(result));
}
void sqltData(uint32_t probeId, size_t size, const void* data) {
    note(recordOf(probeId, {static_cast<const uint8_t*>(data), size}));
}
void sqlt_logerr_zrc(Component, int function, int probe, int result, int severity) {
    note("log " + std::to_string(function) + "/" + std::to_string(probe) + " #" +
         std::to_string(result) + " severity " + std::to_string(severity));
}

namespace {

class Failures : public testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override {
        // Kept blocks are not among the things that reset restores, so they need a call of their
        // own.
        releaseKeptBlocks();
        reset();
    }

    // Restores the doubles and just these fields of clpbGlob. Others, such as parentPid and
    // fp_pid, keep the value of an earlier test, so a test that depends on them sets them itself.
    static void reset() {
        services = {};
        clpbGlob.requestQueue = clpbGlob.inputQueue = clpbGlob.outputQueue = {};
        clpbGlob.stop_bp = 0;
        clpbGlob.end_conv = 0;
        clpbGlob.bp_state = BackEndState::waiting;
    }
};

TEST_F(Failures, EachStepOfTheStartUpStopsItWithItsOwnRecords) {
    const std::string rc = "#" + std::to_string(kFailure);
    const std::string queues = "pid exitlist:1 create:CLPRQ77 create:CLPIQ77 ";
    const std::string queuesTraced = "(36 | (39 | 39)0 | (40 | 40)0 | ";
    // Function 39 runs twice, before the queues are made and after. Signal call 1 fails in the
    // first run, where there is nothing to destroy; calls 6 and 10 fail in the second, so both
    // queues must go again.
    const struct {
        const char* what;
        std::string failing;
        int failingSignalCall;
        std::string calls, trace;
    } cases[] = {
        {"own process id", "pid", 0, "pid ",
         "(36 | 36/10 BPSYSERR: sqlogpid fail | 36/11 " + rc + " | 36)1 | "},
        {"ignoring the signals", "", 1, "pid ",
         "(36 | (39 | 39)1 | 36/8 BPSYSERR: Cannot ignore signals | 36/9 #1 | 36)1 | "},
        {"exit list", "exitlist:1", 0, "pid exitlist:1 ",
         "(36 | (39 | 39)0 | 36/6 BPSYSERR: Cannot install exitlist | 36/7 " + rc + " | 36)1 | "},
        {"request queue", "create:CLPRQ77", 0, "pid exitlist:1 create:CLPRQ77 ",
         "(36 | (39 | 39)0 | (40 | 40/4 BPSYSERR: Cannot create RQ | 40/5 " + rc +
             " | 40)1 | 36/4 BPSYSERR: IQ & RQ could not be created | 36/5 #1 | 36)1 | "},
        // The request queue stays for the exit routine.
        {"input queue", "create:CLPIQ77", 0, queues,
         "(36 | (39 | 39)0 | (40 | 40/2 BPSYSERR: Cannot create IQ | 40/3 " + rc +
             " | 40)1 | 36/4 BPSYSERR: IQ & RQ could not be created | 36/5 #1 | 36)1 | "},
        {"first handler", "", 6, queues + "destroy:CLPRQ77 destroy:CLPIQ77 ",
         queuesTraced + "(39 | 39)1 | 36/2 BPSYSERR: Cannot install signals | 36/3 #1 | 36)1 | "},
        {"last handler", "", 10, queues + "destroy:CLPRQ77 destroy:CLPIQ77 ",
         queuesTraced + "(39 | 39)1 | 36/2 BPSYSERR: Cannot install signals | 36/3 #1 | 36)1 | "},
        {"nothing", "", 0, queues, queuesTraced + "(39 | 39)0 | 36)0 | "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        services.failing = c.failing;
        services.failingSignalCall = c.failingSignalCall;
        // The arguments are arrays because argv takes pointers to writable characters, and the
        // list ends with a null pointer.
        char program[] = "vekbp", parent[] = "77", wait[] = "5";
        char* argv[] = {program, parent, wait, nullptr};
        // Any failure gives 1, whatever the service returned; its own number appears in the trace
        // alone.
        EXPECT_EQ(clp_bp_init(argv), c.failing.empty() && c.failingSignalCall == 0 ? 0 : 1);
        EXPECT_EQ(services.calls, c.calls);
        EXPECT_EQ(services.trace, c.trace);
    }
    // Read after the loop, whose last case is the start-up that succeeds.
    EXPECT_EQ(clpbGlob.parentPid, kParent);
    EXPECT_EQ(clpbGlob.self.pid, 4242U);
    EXPECT_EQ(clpbGlob.clp_rqmsg.cmdopt.rq_wait, 5);
    // With the four bytes of the length itself this makes 4160, the size of the start messages
    // that the tests build.
    EXPECT_EQ(clpbGlob.clp_rqmsg.header.length, 4156U);
    EXPECT_EQ(clpbGlob.cmdcb.header.length, 64720U);
}

TEST_F(Failures, AFrontEndThatCannotBeAnsweredLeavesResultThreeUnlessItsQueueIsFull) {
    const std::string start = Image(4160).put(4, "front").put32(24, kFrontEnd).bytes;
    const std::string rc = "#" + std::to_string(kFailure);
    // After the failed answer the loop waits for another start. The wait runs out, the probe of
    // process 77 reports -2504, and the loop ends with 3.
    const std::string parentGone = "37/10 BPSYSERR: fp parent terminated | 37/20 #-2504 | 37)3 | ";
    const struct {
        const char* what;
        std::string failing;
        // A write is tried 1024 times when the queue is full, but once for another failure.
        int writeResult, result, writes;
        std::string calls, trace;
    } cases[] = {
        {"no queue", "open", 0, 3, 0, "open probe:77 destroy:CLPRQ77 destroy:CLPIQ77 ",
         "(37 | 37/200 BPSYSERR: Cannot open OQ | 37/210 " + rc + " | " + parentGone},
        {"no echo", "", kFailure, 3, 1, "open close probe:77 destroy:CLPRQ77 destroy:CLPIQ77 ",
         "(37 | 37/180 BPSYSERR: Cannot write OQ | 37/190 " + rc + " | " + parentGone},
        {"queue full", "", sqlo::kQueueFull, 1, 1024, "open close destroy:CLPRQ77 destroy:CLPIQ77 ",
         "(37 | 37/180 BPSYSERR: Cannot write OQ | 37/190 #-2495 | 37)1 | "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        // clp_bp_init does not run in this test, so the parent and the queue names that the probe
        // and the destroy calls show are set by hand.
        clpbGlob.parentPid = kParent;
        copyText(clpbGlob.requestQueue.name, "CLPRQ77");
        copyText(clpbGlob.inputQueue.name, "CLPIQ77");
        services.failing = c.failing;
        services.writeResult = c.writeResult;
        // The second entry is the wait that runs out. The case of the full queue ends before it
        // gets there and so lists no probe.
        services.arrivals = {start, std::nullopt};
        EXPECT_EQ(clp_bp_con(), c.result);
        EXPECT_EQ(services.writes, c.writes);
        EXPECT_EQ(services.calls, c.calls);
        EXPECT_EQ(services.trace, c.trace);
    }
}

TEST_F(Failures, AnExtraBlockThatCannotBeHadIsLoggedAndStopsTheProcessWithoutAReply) {
    // The process that is probed when the wait for a block runs out, seen as "probe:99" in the
    // last case.
    clpbGlob.clp_rqmsg.fp_pid = kFrontEnd;
    Image command = commandImage(5);
    // Has to come before the cases copy command.bytes, so that they hold whatever announceBlock
    // wrote into the command.
    const std::string block = announceBlock(command, 0, "data");
    const std::string rc = "#" + std::to_string(kFailure);
    // Both cases of a failed read list "allocate" first, so the memory is taken before the block
    // is read. The last case records 1 and not kFailure, as no service failed there: the wait ran
    // out and the front end was gone.
    const struct {
        const char* what;
        std::string failing;
        std::deque<std::optional<std::string>> arrivals;
        std::string calls, trace;
    } cases[] = {
        {"no memory",
         "allocate",
         {command.bytes, block},
         "allocate ",
         "log 37/100 " + rc + " severity 1 | 37/110 " + rc +
             " | 37/120 BPSYSERR: Cannot allocate memory | 37/130 " + rc + " | "},
        {"unreadable",
         "",
         {command.bytes},
         "allocate ",
         "log 37/80 " + rc + " severity 1 | 37/90 " + rc +
             " | 37/140 BPSYSERR: Cannot read IQ | 37/150 " + rc + " | "},
        {"front end gone",
         "",
         {command.bytes, std::nullopt},
         "allocate probe:99 ",
         "log 37/80 #1 severity 1 | 37/90 #1 | 37/140 BPSYSERR: Cannot read IQ | 37/150 #1 | "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        releaseKeptBlocks();
        reset();
        services.failing = c.failing;
        services.arrivals = c.arrivals;
        // Starts at 0, so that the 1 checked below must have been set by serveCommand.
        int result = 0;
        serveCommand(result);
        EXPECT_EQ(result, 1);
        EXPECT_TRUE(clpbGlob.stop_bp && clpbGlob.end_conv);
        EXPECT_EQ(services.writes, 0);
        EXPECT_EQ(services.calls, c.calls);
        EXPECT_EQ(services.trace, c.trace);
    }
}

}  // namespace
