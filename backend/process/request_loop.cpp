// The request queue announces front ends, the input queue brings the commands of the one being
// served, and its own queue takes the replies. A wait that runs out is the moment to check that
// the other side still lives.
#include "backend/process/request_loop.h"

#include <cstring>

#include "backend/process/dispatch.h"
#include "backend/process/extra_blocks.h"
#include "backend/process/replies.h"
#include "backend/process/trace.h"

namespace {

constexpr TracePoint kTrace = tracePoint(37);
constexpr SystemError kParentGone{"BPSYSERR: fp parent terminated", 10, 20};
constexpr SystemError kCannotReadRequest{"BPSYSERR: Cannot read RQ", 30, 40};
constexpr SystemError kFrontEndGone{"BPSYSERR: FP terminated, return to RQ", 60, 70};
constexpr SystemError kCannotAllocateBlock{"BPSYSERR: Cannot allocate memory", 120, 130};
constexpr SystemError kCannotReadBlock{"BPSYSERR: Cannot read IQ", 140, 150};
constexpr SystemError kCannotReadCommand{"BPSYSERR: Cannot read IQ", 160, 170};
constexpr SystemError kCannotEcho{"BPSYSERR: Cannot write OQ", 180, 190};
constexpr SystemError kCannotOpenOutput{"BPSYSERR: Cannot open OQ", 200, 210};
constexpr uint8_t kFrontEndProbe = 50;

/// A failure over an extra block also goes to the error log.
struct BlockFailure {
    uint8_t logProbe;
    uint8_t resultProbe;
    SystemError error;
};
constexpr BlockFailure kBlockUnread{80, 90, kCannotReadBlock};
constexpr BlockFailure kBlockUnallocated{100, 110, kCannotAllocateBlock};

enum class Arrival { whole, cutShort, failed };

int readMessage(sqlo_que_desc& queue, sqlo_msg_hdr& message, uint32_t room, int wait) {
    message.length = room;
    return sqlorque2(&queue, &message, sqlo::kReadWaiting, wait);
}

int readInput(sqlo_msg_hdr& message, uint32_t room) {
    return readMessage(clpbGlob.inputQueue, message, room, commandOptions().iq_wait);
}

bool hasEnded(pid_t process) { return sqlossig(0, process) == sqlo::kNoSuchProcess; }

int abandon(const SystemError& error, int rc) {
    clpbGlob.end_conv = 1;
    traceFailure(kTrace, error, rc);
    return stopBackEnd();
}

Arrival abandonBlock(const BlockFailure& failure, int rc) {
    constexpr int kSeverity = 1;
    sqlt_logerr_zrc(kTrace.component, kTrace.function, failure.logProbe, rc, kSeverity);
    kTrace.error(failure.resultProbe, rc);
    abandon(failure.error, rc);
    return Arrival::failed;
}

Arrival readBlock(size_t index) {
    uint32_t size = clpbGlob.cmdcb.bpblk_desc[index].size;
    if (size < sizeof(sqlo_msg_hdr)) return abandonBlock(kBlockUnread, sqlo::kBadArgument);
    if (int rc = holdBlock(index)) return abandonBlock(kBlockUnallocated, rc);

    sqlo_msg_hdr& message = *clpbGlob.blocks[index].message;
    uint32_t room = size - sizeof message;
    int rc = 0;
    do {
        rc = readInput(message, room);
    } while (rc == sqlo::kNothingArrived && !hasEnded(clpbGlob.clp_rqmsg.fp_pid));
    if (rc != 0) return abandonBlock(kBlockUnread, rc);
    if (message.length == room) return Arrival::whole;

    // A handler must never see the part that did not arrive, also when the command comes again.
    clpbGlob.blocks[index].size = sizeof message + message.length;
    return Arrival::cutShort;
}

/// Reads every block that the command announces, so that none is left to be taken for a command.
Arrival readBlocks() {
    Arrival all = Arrival::whole;
    if (clpbGlob.cmdcb.bpblk_flag != 1) return all;
    for (size_t index = 0; index < kMaxExtraBlocks && all != Arrival::failed; ++index) {
        if (clpbGlob.cmdcb.bpblk_desc[index].reference == 0) continue;
        if (Arrival one = readBlock(index); one != Arrival::whole) all = one;
    }
    return all;
}

/// Clears what a short message has left standing of the command before it.
Arrival completeCommand() {
    CommandBlock& command = clpbGlob.cmdcb;
    if (command.header.length == kLengthOf<CommandBlock>) return Arrival::whole;
    MutableBytes rest =
        mutableBytesOf(command).subspan(sizeof command.header + command.header.length);
    memset(rest.data(), 0, rest.size());
    return Arrival::cutShort;
}

/// What a lost front end has left unread must not run in the next one's conversation.
void discardInput() {
    sqlo_msg_hdr message;
    do {
        message.length = 0;
    } while (sqlorque2(&clpbGlob.inputQueue, &message, sqlo::kReadImmediate, 0) == 0);
}

void checkFrontEnd() {
    kTrace.data(kFrontEndProbe, clpbGlob.clp_rqmsg.fp_pid);
    if (!hasEnded(clpbGlob.clp_rqmsg.fp_pid)) return;
    traceFailure(kTrace, kFrontEndGone, sqlo::kNoSuchProcess);
    clpbGlob.end_conv = 1;
    discardInput();
}

/// Waits for a start message. False when none has come.
bool awaitFrontEnd(int& result) {
    StartMessage& start = clpbGlob.clp_rqmsg;
    int wait = start.cmdopt.rq_wait;
    int rc = readMessage(clpbGlob.requestQueue, start.header, kLengthOf<StartMessage>, wait);
    if (rc == 0) {
        if (start.header.length == kLengthOf<StartMessage>) return true;
        start.cmdopt.rq_wait = wait;  // A short message starts nothing and changes nothing.
    } else if (rc != sqlo::kNothingArrived) {
        traceFailure(kTrace, kCannotReadRequest, rc);
        result = stopBackEnd();
    } else if (hasEnded(static_cast<pid_t>(clpbGlob.parentPid))) {
        traceFailure(kTrace, kParentGone, sqlo::kNoSuchProcess);
        clpbGlob.stop_bp = 1;
    }
    return false;
}

void converse(int& result) {
    StartMessage& start = clpbGlob.clp_rqmsg;
    clpbGlob.outputQueue = start.outputQueue;
    if (int rc = sqloOpenQue(0, &clpbGlob.outputQueue, "PRIVQUEUE", sqlo::kPrivateQueue)) {
        traceFailure(kTrace, kCannotOpenOutput, rc);
        clpbGlob.outputQueue = {};
        result = kConversationLost;
        return;
    }

    start.bp_pid = static_cast<int32_t>(clpbGlob.self.pid);
    if (int rc = clp_wque(&start.header)) {
        traceFailure(kTrace, kCannotEcho, rc);
        clpbGlob.end_conv = 1;
        result = rc == sqlo::kQueueFull ? stopBackEnd() : kConversationLost;
    } else {
        clpbGlob.end_conv = 0;
        while (clpbGlob.end_conv == 0 && clpbGlob.stop_bp == 0) serveCommand(result);
    }
    releaseKeptBlocks();
    sqlocque(&clpbGlob.outputQueue);
}

}  // namespace

void serveCommand(int& result) {
    CommandBlock& command = clpbGlob.cmdcb;
    int rc = readInput(command.header, kLengthOf<CommandBlock>);
    if (rc == sqlo::kNothingArrived) return checkFrontEnd();
    if (rc != 0) {
        result = abandon(kCannotReadCommand, rc);
        return;
    }

    Arrival block = completeCommand();
    if (command.reqcode == request::kEndConversation) {
        clpbGlob.end_conv = 1;
        return;
    }

    clpbGlob.interrupted = 0;
    Arrival extras = readBlocks();
    if (extras == Arrival::failed) {
        result = kStop;
    } else if (block == Arrival::cutShort || extras == Arrival::cutShort) {
        result = refuseCommand();
    } else {
        result = dispatchCommand();
    }
    if (result == kConversationLost) discardInput();
}

int clp_bp_con() {
    TraceScope trace(kTrace);
    int result = kGoOn;
    clpbGlob.stop_bp = 0;
    clpbGlob.bp_state = BackEndState::waiting;
    while (clpbGlob.stop_bp == 0) {
        if (!awaitFrontEnd(result)) continue;
        clpbGlob.bp_state = BackEndState::serving;
        converse(result);
        clpbGlob.bp_state = BackEndState::waiting;
    }
    sqlodque(&clpbGlob.requestQueue);
    sqlodque(&clpbGlob.inputQueue);
    return trace.result(result);
}
