// The messages that the front end and the back end exchange over their queues.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/endian.h"
#include "vek/queues.h"
#include "vek/sqlca.h"

/// The front end's command options. The bytes without a name are its own.
struct CommandOptions {
    uint8_t frontEnd1[8];
    sbe32 rq_wait;       ///< wait of every read of the request queue
    sbe32 iq_wait;       ///< wait of every read of the input queue
    uint8_t autocommit;  ///< commit after each command
    uint8_t prompting;   ///< a warning that needs a decision goes back to the front end
    uint8_t frontEnd2[10];
    uint8_t show_warnings;  ///< print a warning's text among the fetched rows
    uint8_t frontEnd3[4099];
};
static_assert(sizeof(CommandOptions) == 4128 && offsetof(CommandOptions, show_warnings) == 28);

/// Starts a conversation: read from the request queue and echoed to the front end's own queue.
struct StartMessage {
    sqlo_msg_hdr header;
    sqlo_que_desc outputQueue;
    sbe32 fp_pid;  ///< the front end
    sbe32 bp_pid;  ///< the back end, which fills it in
    CommandOptions cmdopt;
};
static_assert(sizeof(StartMessage) == 4160);

/// Announces an extra block (a `bpblk`), a message of its own that follows the command block.
struct BlockDescriptor {
    be32 size;       ///< of the message, with its length word
    be32 reference;  ///< 0: no block
};

inline constexpr size_t kMaxExtraBlocks = 5;
inline constexpr size_t kParameterAreaSize = 63504;

/// Request codes that mean something beyond their slot in the dispatch table.
namespace request {

inline constexpr int32_t kEndConversation = -1;
inline constexpr int32_t kClose = 4;
inline constexpr int32_t kDeclare = 9;
inline constexpr int32_t kFetch = 16;

}  // namespace request

/// A command, and afterwards its reply.
struct CommandBlock {
    sqlo_msg_hdr header;
    sbe32 pwprompt;    ///< the front end can ask for a password and send the command again
    sbe32 bpblk_flag;  ///< 1 in a command: extra blocks follow; 1 at reply time: release them
    uint8_t frontEnd[1024];
    BlockDescriptor bpblk_desc[kMaxExtraBlocks];
    uint8_t reserved[4];
    struct sqlca sqlca;
    sbe32 reqcode;
    uint8_t parm[kParameterAreaSize];
};
static_assert(sizeof(CommandBlock) == 64724 && offsetof(CommandBlock, sqlca) == 1080);

/// A piece of output, which the front end prints unchanged.
struct MessageLine {
    sqlo_msg_hdr header;
    sbe32 catmsg;    ///< a flag that the sender chooses and the front end interprets
    sbe32 lastline;  ///< 1 ends the command's output
    char text[32768];
};
static_assert(offsetof(MessageLine, text) == 12);

/// The length word of a message that is sent whole.
template <typename Message>
inline constexpr uint32_t kLengthOf = sizeof(Message) - sizeof(sqlo_msg_hdr);
