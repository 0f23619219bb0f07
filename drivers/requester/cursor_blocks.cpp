// Finding, creating and releasing cursor control blocks.
#include "requester/cursor_blocks.h"

#include <algorithm>
#include <utility>

#include "requester/caller_pool.h"
#include "vek/country.h"
#include "vek/sqlcodes.h"

namespace {

constexpr sqlcp_retflags kNoBlock = retflag::kUnblocked | retflag::kSqlcaSet;

std::string_view nameIn(const AreaDescriptor& descriptor) {
    // Absent data gives an empty name, whatever the length says. Of the length just the low 16
    // bits count: 0x00010005 means 5.
    if (descriptor.data == nullptr) return {};
    return {static_cast<const char*>(descriptor.data), descriptor.length & UINT16_MAX};
}

bool sameName(std::string_view a, std::string_view b) {
    // Equal sizes are a precondition for sqlomcpi, which gets one length for both names. It is
    // called when the bytes differ.
    return a.size() == b.size() && (a == b || sqlomcpi(a.data(), b.data(), a.size()) == 0);
}

// The returned length is that of the whole name, not of what fitted. The caller must therefore
// have refused names that are too long, or identity() would reach past the field.
uint16_t keepName(std::span<char> field, std::string_view name) {
    copyText(field, name);
    return static_cast<uint16_t>(name.size());
}

}  // namespace

// The names are views into the request's areas, not copies, and must not outlive them. A request
// without a section area gets section 0.
CursorIdentity cursorIdentityOf(const sqljra& request) {
    const auto* section = static_cast<const be16*>(request.areas[area::kSection].data);
    return {section != nullptr ? section->get() : uint16_t{0},
            nameIn(request.areas[area::kFirstName]), nameIn(request.areas[area::kSecondName])};
}

sqlcp_ccb* findCursor(const sqlcacb& connection, const CursorIdentity& identity) {
    for (sqlcp_ccb* cursor = connection.cursors; cursor != nullptr; cursor = cursor->next) {
        const CursorIdentity own = cursor->identity();
        if (own.section == identity.section && sameName(own.firstName, identity.firstName) &&
            sameName(own.secondName, identity.secondName)) {
            return cursor;
        }
    }
    return nullptr;
}

// `result` is set in every case: to the cursor found, even when that is reported as an error, to
// the new one, or to null. The new block enters the list as the last step, so a failure before
// that leaves the list as it was.
sqlcp_retflags sqlcpccb(sqlcacb& connection, sqlcp_ccb*& result, const CursorIdentity& identity,
                        bool ownBuffer, sqlca& ca, bool replyPending) {
    Routine routine(RoutineId::createCursor);
    result = findCursor(connection, identity);
    if (replyPending) return 0;
    if (result != nullptr) {
        sqlcpsca(ca, tag::kCursor, sqlcode::kCursorAlreadyOpen);
        routine.error(1);
        return routine.add(retflag::kNotSent | retflag::kSqlcaSet);
    }
    // Cut to fit, a name could be mistaken for another cursor's.
    if (identity.firstName.size() >= sizeof result->firstName ||
        identity.secondName.size() >= sizeof result->secondName) {
        return routine.add(retflag::kUnblocked);
    }

    sqlcp_ccb* cursor = nullptr;
    if (int failure = sqloAllocate(connection.callerPool, sizeof *cursor, 0, cursor)) {
        routine.error(2, failure);
        // The text is used with kHeapFull; tokensOf picks the tokens by the code.
        sqlcpsca(ca, tag::kCursor, ownBuffer ? sqlcode::kNoRequestMemory : sqlcode::kHeapFull,
                 {.text = "QUERY_HEAP"});
        return routine.add(kNoBlock);
    }

    uint8_t* buffer = connection.ioBuffer;
    uint32_t size = std::min<uint32_t>(connection.blockSize, kMaxTransfer);
    if (ownBuffer) {
        sqlcc_cond cond{};
        if (int16_t failure = sqlccgetbuffer(connection.handle, size, &buffer, &size, &cond)) {
            routine.commError(3, failure);
            // The cursor is not in the list yet, so nobody else could release it. If the release
            // fails as well, its own failure is returned.
            if (release(cursor, {connection, ca, routine, tag::kCursor, 4})) routine.add(kNoBlock);
            return routine.status();
        }
    }

    *cursor = {.state = sqlcp_ccb::State::serving,
               .holdMark = sqlcp_ccb::HoldMark::notHeld,
               .next = connection.cursors,
               .block = {buffer, std::min<uint16_t>(size, connection.blockSize)},
               .section = identity.section};
    cursor->firstNameLength = keepName(cursor->firstName, identity.firstName);
    cursor->secondNameLength = keepName(cursor->secondName, identity.secondName);
    if (cursor->next != nullptr) cursor->next->previous = cursor;
    connection.cursors = result = cursor;
    return 0;
}

bool forgetRows(const sqlcacb& connection, sqlcp_ccb& cursor, sqlca& ca, Routine& routine) {
    const PoolCall call{connection, ca, routine, tag::kCursor, 4};
    cursor.rowsInBlock = cursor.rowsServed = 0;
    // Each pointer is cleared before its block is released, so that sqlcpdcb cannot release it a
    // second time. If the first release fails, `scratch` stays in place for later.
    return release(std::exchange(cursor.description, nullptr), call) &&
           release(std::exchange(cursor.scratch, nullptr), call);
}

// Unlinks the cursor before releasing anything, so that even after a failure the list does not
// lead to a half-released block. With `releaseBuffer` the cursor must own its buffer; otherwise
// the connection's I/O buffer would be given away.
sqlcp_retflags sqlcpdcb(sqlcacb& connection, sqlcp_ccb* cursor, bool releaseBuffer, sqlca& ca) {
    Routine routine(RoutineId::releaseCursor);
    if (cursor == nullptr) return 0;
    if (cursor->next != nullptr) cursor->next->previous = cursor->previous;
    if (cursor->previous != nullptr) {
        cursor->previous->next = cursor->next;
    } else {
        connection.cursors = cursor->next;
    }

    auto at = [&](uint8_t probe) { return PoolCall{connection, ca, routine, tag::kCursor, probe}; };
    if (!release(cursor->description, at(1))) return routine.status();
    if (releaseBuffer) {
        sqlcc_cond cond{};
        if (int16_t failure = sqlccfreebuffer(connection.handle, cursor->block.buffer, &cond)) {
            routine.commError(3, failure);
            return routine.add(reportServiceFailure(ca, tag::kCursor, failure));
        }
    }
    // The cursor goes last, because the pointers to its other blocks are read from it.
    if (release(cursor->scratch, at(4))) release(cursor, at(5));
    return routine.status();
}

sqlcp_retflags sqlcpdac(sqlcacb& connection, bool keepHeld, bool releaseBuffers, sqlca& ca) {
    Routine routine(RoutineId::releaseCursors);
    sqlcp_ccb* next = connection.cursors;
    while (next != nullptr && !hasEnded(routine.status())) {
        sqlcp_ccb* cursor = next;
        // Fetched before the release, after which the cursor can no longer be read.
        next = cursor->next;
        if (keepHeld && cursor->holdMark == sqlcp_ccb::HoldMark::held) continue;
        routine.add(sqlcpdcb(connection, cursor, releaseBuffers, ca));
    }
    return routine.status();
}
