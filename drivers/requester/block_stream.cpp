// The block writer and the block reader.
#include "requester/block_stream.h"

#include <algorithm>

#include "requester/error_mapping.h"

namespace {

// Both kinds of receive below go through here. `received` tells how many bytes came, not whether
// they form a sound block; acceptBlock settles that before the reader uses them.
int16_t receiveBlock(sqlcp_reply& in, bool shortTrace, uint32_t immediate, uint32_t& received,
                     sqlcc_cond& cond) {
    return sqlccrecv(in.connection.handle, &in.block.buffer, in.block.capacity, &received,
                     sqlcc_recv_type::record, shortTrace, 0, immediate, &cond);
}

// Emptying the block along with the status matters: with available() at 0, readBytes cannot take
// its short cut into stale bytes. A read of one byte or more then goes to sqlcpgd, whose loop ends
// on the failed status.
void abandon(sqlcp_reply& in) {
    in.status |= retflag::kHardFailure;
    in.block.length = in.block.position = 0;
}

/// Starts to read what a receive delivered, provided that it is a block of the length it claims.
bool acceptBlock(sqlcp_reply& in, uint32_t received) {
    if (received < kBlockHeader || received > in.block.capacity) return false;
    // The block's own length has to agree with the transport's count. A receive of 300 bytes must
    // begin with 01 2C, since the length counts its own two bytes.
    if (ByteReader({in.block.buffer, received}).read<be16>() != received) return false;
    in.block.length = received;
    in.block.position = kBlockHeader;
    return true;
}

// Called by sqlcpgd once the block at hand is used up. It leaves either a new block or a failed
// status, so that the caller's loop cannot spin. A block of nothing but its header is accepted,
// yet the next call finds it not full and fails the stream.
void receiveContinuation(sqlcp_reply& in, const Routine& routine) {
    bool blocking = in.connection.receiveMode == sqlcacb::kBlockingReceive;
    std::string_view module = blocking ? tag::kBlockingRead : tag::kPollingRead;
    uint8_t probe = blocking ? 1 : 2;

    if (in.block.isFull()) {
        sqlcc_cond cond{};
        uint32_t received = 0;
        // This start value lets the polling loop make its first receive. It also stands as the
        // result when sqleqfrc() already ends the loop before that.
        int16_t result = commRc::kInterrupted;
        if (blocking) result = receiveBlock(in, true, 0, received, cond);
        while (!blocking && result == commRc::kInterrupted && (sqleqfrc() & 0xFF) == 0) {
            result = receiveBlock(in, false, 0, received, cond);
        }
        if (result != commRc::kOk) {
            reportCommFailure(in.ca, module, result, in.connection, cond);
            routine.commError(probe, result);
            return abandon(in);
        }
        if (acceptBlock(in, received)) return;
    }
    // Two cases arrive here: the last block was not full although the reader wants more bytes, and
    // the new block failed acceptBlock.
    reportMalformedReply(in.ca, module);
    routine.error(probe);
    abandon(in);
}

}  // namespace

// The length written includes the header, so 20 bytes of data give 22. The position goes back to
// the header even if the send fails; reporting the result is left to the caller.
int16_t sendBlock(sqlcp_request& out, sqlcc_cond& cond) {
    uint8_t* buffer = out.connection.ioBuffer;
    be16 length = out.position;
    memcpy(buffer, &length, sizeof length);
    out.position = kBlockHeader;
    uint32_t sent = 0;
    return sqlccsend(out.connection.handle, buffer, length, &sent, sqlcc_send_type::data,
                     out.shortTrace, &cond);
}

sqlcp_retflags sqlcpmd(sqlcp_request& out, const void* data, size_t length) {
    Routine routine(RoutineId::writeBytes);
    const size_t blockSize = out.connection.blockSize;
    // A block that these bytes just fill waits for the next append or for the flush.
    const bool overflows = length > blockSize - out.position;
    // With a block size of 100, the position at 90 and 30 bytes to append, the first pass copies
    // 10 and sends the block, and the second puts 20 behind the new header and stops at position
    // 22. If an earlier append left the block just full, the first pass copies nothing and sends
    // it.
    for (size_t done = 0; done < length;) {
        size_t count = std::min(length - done, blockSize - out.position);
        uint8_t* place = out.connection.ioBuffer + out.position;
        if (data != nullptr) {
            memcpy(place, static_cast<const uint8_t*>(data) + done, count);
        } else {
            memset(place, 0, count);
        }
        done += count;
        out.position += count;
        if (!overflows || out.position < blockSize) break;

        sqlcc_cond cond{};
        if (int16_t result = sendBlock(out, cond); result != commRc::kOk) {
            reportCommFailure(out.ca, tag::kWrite, result, out.connection, cond);
            routine.commError(1, result);
            return routine.add(retflag::kHardFailure);
        }
    }
    return 0;
}

bool receiveReply(sqlcp_reply& in, uint32_t immediate, Routine& routine, uint8_t probe) {
    sqlcc_cond cond{};
    uint32_t received = 0;
    int16_t result = receiveBlock(in, true, immediate, received, cond);
    // Nothing has failed here: the status and the block stay as they were, so the caller can ask
    // again later. The SQLCODE tells this false from that of a failure.
    if (result == commRc::kNothingYet) {
        in.ca.sqlcode = sqlcode::kReplyPending;
        return false;
    }
    if (result != commRc::kOk) {
        reportCommFailure(in.ca, tag::kReceive, result, in.connection, cond);
        abandon(in);
    } else if (!acceptBlock(in, received)) {
        rejectReply(in);
    }
    if (!in.ok()) routine.commError(probe, result);
    routine.add(in.status);
    return in.ok();
}

sqlcp_retflags sqlcpgd(sqlcp_reply& in, void* destination, size_t length, bool stopAtNul) {
    Routine routine(RoutineId::readBytes);
    sqlcp_io_block& block = in.block;
    for (size_t done = 0; done < length && in.ok();) {
        if (block.available() == 0) {
            receiveContinuation(in, routine);
            continue;
        }
        const uint8_t* source = block.buffer + block.position;
        size_t count = std::min(length - done, block.available());
        // Shortening `length` to end at the NUL is what stops the loop. For "ABC" and its NUL in a
        // field of 9, count becomes 4 and so does length. A string cut by a block boundary goes on
        // in the next block, and without a NUL all `length` bytes are taken, unterminated.
        if (const void* nul = stopAtNul ? memchr(source, 0, count) : nullptr) {
            count = static_cast<const uint8_t*>(nul) - source + 1;
            length = done + count;
        }
        if (destination != nullptr) {
            memcpy(static_cast<uint8_t*>(destination) + done, source, count);
        }
        done += count;
        block.position += count;
    }
    return routine.add(in.status);
}

sqlcp_retflags rejectReply(sqlcp_reply& in) {
    // A stream that has failed before keeps the SQLCA of its first failure.
    if (in.ok()) reportMalformedReply(in.ca, tag::kReceive);
    abandon(in);
    return in.status;
}
