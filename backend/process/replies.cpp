// Writes replies and lines to the front end's queue.
#include "backend/process/replies.h"

#include <cstring>

#include "backend/process/extra_blocks.h"
#include "backend/process/trace.h"
#include "vek/sqlcodes.h"

namespace {

constexpr int kWriteAttempts = 1024;
constexpr int kWritePriority = 15;
constexpr unsigned kPauseWhenFull = 20;
constexpr unsigned kPauseAfterWrite = 1;

constexpr TracePoint kReplyTrace = tracePoint(41);
constexpr TracePoint kLineTrace = tracePoint(42);
constexpr SystemError kCannotWriteReply{"BPSYSERR: Cannot write cmdcb", 2, 3};
constexpr SystemError kCannotWriteLine{"BPSYSERR: Cannot write msgline", 2, 3};

// A failed write ends the conversation in both cases. A queue still full after all attempts also
// stops the back end, while any other failure returns kConversationLost, on which serveCommand
// discards the unread input.
int send(const sqlo_msg_hdr& message, const TracePoint& trace, const SystemError& error) {
    int result = clp_wque(&message);
    if (result == 0) return kGoOn;
    clpbGlob.end_conv = 1;
    traceFailure(trace, error, result);
    return result == sqlo::kQueueFull ? stopBackEnd() : kConversationLost;
}

}  // namespace

int clp_wque(const sqlo_msg_hdr* message) {
    for (int attempt = 0; attempt < kWriteAttempts; ++attempt) {
        int result = sqlowque(&clpbGlob.outputQueue, message, kWritePriority);
        // Only a full queue is worth another attempt; success and every other error return at
        // once.
        if (result != sqlo::kQueueFull) {
            sqlorest(kPauseAfterWrite);
            return result;
        }
        sqlorest(kPauseWhenFull);
    }
    return sqlo::kQueueFull;
}

int clp_send_cmdcb() {
    CommandBlock& command = clpbGlob.cmdcb;
    // Releasing precedes the write because it also zeroes the references in the descriptors, which
    // travel with the reply.
    if (command.bpblk_flag == 1) {
        releaseCommandBlocks();
        command.bpblk_flag = 0;
    }
    // Reading the command left its own length here, so the full length, 64724 - 4 = 64720, is set
    // anew.
    command.header.length = kLengthOf<CommandBlock>;
    return send(command.header, kReplyTrace, kCannotWriteReply);
}

int refuseCommand() {
    commandSqlca() = makeSqlca(sqlcode::kMalformedCommand);
    return clp_send_cmdcb();
}

int clp_send_msgline(int catmsg, int lastline) {
    MessageLine& line = clpbGlob.msgline;
    // The search stops one byte short of the buffer's end, leaving room to count the terminator.
    // For "ab" the size is 12 + 2 + 1 = 15, and the length word becomes 11.
    size_t size = offsetof(MessageLine, text) + strnlen(line.text, sizeof line.text - 1) + 1;
    line.header.length = size - sizeof line.header;
    line.catmsg = catmsg;
    line.lastline = lastline;
    return send(line.header, kLineTrace, kCannotWriteLine);
}

int sendText(std::string_view text) {
    // Overwrites whatever stood in the shared line buffer, so a line in progress must be sent
    // first.
    copyText(clpbGlob.msgline.text, text);
    return clp_send_msgline(0, 0);
}
