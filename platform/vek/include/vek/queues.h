// Message queues between the processes of one user. A queue has one reader, the process that
// created it, and any number of writers. Its name is found in the directory that VEK_QUEUE_DIR
// names, by default one private to the user below TMPDIR.
#pragma once

#include <cstdint>

#include "common/endian.h"
#include "vek/results.h"

/// Heads every message.
struct sqlo_msg_hdr {
    be32 length;  ///< bytes that follow this word
};

/// Names a queue. It may be sent to another process, which can then open the queue.
struct sqlo_que_desc {
    char name[18];
    be16 slot;  ///< meaningful only in the process that created or opened the queue; 0 closed
};
static_assert(sizeof(sqlo_que_desc) == 20);

namespace sqlo {

/// Read modes. With kReadWaiting the wait is in seconds, and negative for no limit.
inline constexpr int kReadWaiting = 1;
inline constexpr int kReadImmediate = 2;

/// Queue types of sqloOpenQue: a queue found by its name, or by the descriptor that its creator
/// sent (the name is then only a label).
inline constexpr int kNamedQueue = 1;
inline constexpr int kPrivateQueue = 2;

}  // namespace sqlo

extern "C" {

/// Creates a queue of up to 17 letters, digits and underscores. First it removes every queue of the
/// directory that no process reads any more, which a process that was killed leaves behind: so one
/// of this name is replaced, while that of a living one gives kInUse.
int sqloique(sqlo_que_desc* queue, const char* name, int create);

/// Opens a queue for writing; kNotFound when nobody reads it.
int sqloOpenQue(int reserved, sqlo_que_desc* queue, const char* name, int type);

/// Reads one message. On entry the length word is the room behind it, afterwards the bytes that
/// arrived: a message may be shorter than the room, and a longer one is cut to it. Returns 0, or
/// kNothingArrived when the wait ran out or a signal handler ran.
int sqlorque2(sqlo_que_desc* queue, sqlo_msg_hdr* message, int mode, int wait);

/// Writes one message of up to 128 KiB. It waits a moment for room, then gives kQueueFull;
/// kNotFound when the reader has gone. The priority has no effect here.
int sqlowque(sqlo_que_desc* queue, const sqlo_msg_hdr* message, int priority);

/// Closes a queue opened for writing, and destroys one that this process created. Both are safe in
/// a signal handler, and on a queue that is closed already (kBadArgument).
int sqlocque(sqlo_que_desc* queue);
int sqlodque(sqlo_que_desc* queue);

}  // extern "C"
