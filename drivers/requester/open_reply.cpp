// The reply to an OPEN decides whether the cursor's rows come in blocks, and brings the first one.
#include <algorithm>

#include "requester/caller_pool.h"
#include "requester/cursor_blocks.h"
#include "requester/exchange.h"
#include "requester/images.h"
#include "requester/rows.h"

namespace {

constexpr size_t kRowCountSize = 2 * sizeof(be16);

/// Reads the description of the rows into the cursor's block; without a block it is skipped.
bool keepDescription(sqlcp_reply& in, sqlcp_ccb* cursor, Routine& routine) {
    int16_t count = readField<sbe16>(in);
    if (count < 0) rejectReply(in);
    if (routine.failed(in.status, 7)) return false;

    sqlda* description = nullptr;
    if (cursor == nullptr || !allocate(description, sqldaSize(count),
                                       {in.connection, in.ca, routine, tag::kReceive, 6})) {
        // Passes over exactly the bytes of the description, so that the next read starts behind
        // it. The false below makes readOpenReply give up blocking, even if the request itself
        // goes on.
        routine.failed(sqlcpgd(in, nullptr, sqldaImageSize(count)), 7);
        return false;
    }
    cursor->description = description;
    description->sqln = count;
    // The image may claim more columns than it has entries: a claim of 12 for 10 entries makes
    // sqld 10.
    description->sqld = std::min(readDescription(in, *description, count), count);
    return !routine.failed(in.status, 7);
}

/// Runs a request of the fallback, of whose reply only the outcome matters.
bool runPlainly(sqlcacb& connection, sqljra& request, req_flags flags, Routine& routine,
                uint8_t sendProbe, uint8_t receiveProbe) {
    // The flags are this function's own copy, and the send sets awaitsReply in it.
    if (routine.failed(sqlcpsnd(connection, request, flags, false), sendProbe)) return false;
    if (!flags.awaitsReply) return false;

    sqlcp_io_block block{connection.ioBuffer, connection.blockSize};
    sqlcp_reply in{connection, sqlcaOf(request), block};
    if (!receiveReply(in, 0, routine, receiveProbe)) return false;
    // The outcome goes to the caller's SQLCA, which the derived CLOSE shares with its OPEN, so a
    // failure of either shows there.
    sqlcp_get_ca_retcode(in);
    if (routine.failed(in.status, receiveProbe) || in.ca.sqlcode < 0) return false;

    // Left unread, the further blocks of a long description would pass for the next reply.
    if (flags.open && in.block.isFull() && readField<sbe16>(in) >= 0) {
        keepDescription(in, nullptr, routine);
    }
    return true;
}

void reopenUnblocked(sqlcacb& connection, sqljra& open, Routine& routine) {
    sqljra close = sqlcp_create_close(open);
    // The CLOSE has to succeed first; otherwise the cursor may still be open at the server, and
    // the second OPEN is not tried.
    if (!runPlainly(connection, close, {.close = true, .blocking_allowed = false}, routine, 9,
                    10)) {
        return;
    }
    // runPlainly sends and receives in one go, so a split OPEN becomes a whole one. The change
    // stays in the caller's options area.
    if (auto* options = areaOf<RequestOptions>(open, area::kOptions)) options->mode = 0;
    runPlainly(connection, open, {.open = true, .blocking_allowed = false}, routine, 12, 13);
}

}  // namespace

sqljra sqlcp_create_close(const sqljra& source) {
    sqljra close = makeRequest(requestClass::kStatement, statementRequest::kClose, nullptr);
    close.code = requestCode::kDerivedClose;
    for (size_t index :
         {area::kSqlca, area::kFirstName, area::kSection, area::kSecondName, area::kCursorExtra}) {
        close.areas[index] = source.areas[index];
    }
    return close;
}

void readOpenReply(sqlcp_reply& in, sqljra& request, sqlcp_ccb* cursor, uint16_t replyFlags,
                   bool described, Routine& routine) {
    sqlcacb& connection = in.connection;
    // The description is read even without a cursor, to move past it.
    bool usable = !described || keepDescription(in, cursor, routine);
    if (cursor == nullptr) return;
    if (!usable || (replyFlags & replyFlag::kBlocked) == 0) {
        // Rows will not come in blocks, or their description could not be kept. The reply may lie
        // in the block that is released here, so nothing is read from it afterwards.
        routine.failed(sqlcpdcb(connection, cursor, true, in.ca), 15);
        return;
    }

    if ((replyFlags & replyFlag::kHeld) != 0) cursor->holdMark = sqlcp_ccb::HoldMark::held;
    cursor->state = sqlcp_ccb::State::serving;
    // Rows are optional in the reply to an OPEN. With fewer than 4 bytes left the counts stay as
    // they are.
    if (in.block.available() >= kRowCountSize) readRowCount(in, *cursor);

    size_t scratchSize = described ? sqlcp_get_maxmem(*cursor->description) : 0;
    // Rows of a block pass through the scratch buffer, so without it the cursor is closed and
    // opened again without blocking.
    if (int failure = sqloAllocate(connection.callerPool, scratchSize, 0, cursor->scratch)) {
        routine.error(8, failure);
        reopenUnblocked(connection, request, routine);
    }
}
