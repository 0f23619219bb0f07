// A request or a reply is a byte stream cut into blocks. A block begins with its be16 length, which
// counts itself, and every block of a message but the last is full.
#pragma once

#include <cstring>

#include "common/bytes.h"
#include "requester/routine.h"
#include "vek/request.h"

inline constexpr size_t kBlockHeader = sizeof(be16);

/// A request that is being built in the connection's I/O buffer.
struct sqlcp_request {
    sqlcacb& connection;
    sqlca& ca;
    bool shortTrace;  ///< only the beginning of each block may go to the trace
    size_t position = kBlockHeader;
};

/// Appends bytes, or zeroes when `data` is null, and sends the blocks that they overflow.
sqlcp_retflags sqlcpmd(sqlcp_request& out, const void* data, size_t length);

/// Sends the block as far as it is filled and starts the next.
int16_t sendBlock(sqlcp_request& out, sqlcc_cond& cond);

/// A buffer for blocks, and how far the block in it has been read.
struct sqlcp_io_block {
    uint8_t* buffer;
    uint16_t capacity;
    uint16_t length = 0;
    uint16_t position = 0;

    size_t available() const { return length - position; }
    /// Only a full block can have a successor.
    bool isFull() const { return length == capacity; }
};

/// A reply that is being read. After its first failure every read fails at once.
struct sqlcp_reply {
    sqlcacb& connection;
    sqlca& ca;
    sqlcp_io_block& block;
    sqlcp_retflags status = 0;
    bool traced = _sqltevents() != 0;

    bool ok() const { return !hasEnded(status); }
};

/// Receives the first block of a reply. A failure is reported under `probe` of `routine`. Returns
/// false after a failure, and when the reply is still pending.
bool receiveReply(sqlcp_reply& in, uint32_t immediate, Routine& routine, uint8_t probe);

/// Takes `length` bytes, or with `stopAtNul` those up to and including the first NUL among them.
/// A null `destination` skips them. Returns the stream's status.
sqlcp_retflags sqlcpgd(sqlcp_reply& in, void* destination, size_t length, bool stopAtNul = false);

/// sqlcpgd with a short cut for the bytes of a row, which nearly always lie in the block at hand.
inline sqlcp_retflags readBytes(sqlcp_reply& in, void* destination, size_t length) {
    sqlcp_io_block& block = in.block;
    if (in.traced || destination == nullptr || length > block.available()) {
        return sqlcpgd(in, destination, length);
    }
    memcpy(destination, block.buffer + block.position, length);
    block.position += length;
    return in.status;
}

template <PlainRecord T>
T readField(sqlcp_reply& in) {
    T field{};
    readBytes(in, &field, sizeof field);
    return field;
}

/// Fails the stream because what it holds makes no sense.
sqlcp_retflags rejectReply(sqlcp_reply& in);
