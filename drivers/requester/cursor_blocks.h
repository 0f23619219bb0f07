// Cursor control blocks. Each keeps the block of rows that the server last sent for one cursor,
// so that most FETCH requests need not go to the server.
#pragma once

#include <string_view>

#include "requester/block_stream.h"
#include "vek/request.h"

struct CursorIdentity {
    uint16_t section;
    std::string_view firstName;
    std::string_view secondName;
};

/// The block comes from the caller's pool, whose accounting counts 532 bytes for it on the
/// reference ABI; the bytes that the fields do not take are spare.
struct sqlcp_ccb {
    enum class State : uint16_t { serving = 1, endOfData = 2 };
    enum class HoldMark : uint16_t { held = 1, notHeld = 2 };
    static constexpr size_t kSpareBytes = 136;

    State state;
    HoldMark holdMark;
    sqlcp_ccb* next;
    sqlcp_ccb* previous;
    sqlda* description;  ///< of the rows, from the OPEN's reply
    sqlcp_io_block block;
    uint8_t* scratch;  ///< holds one value on its way to the caller's variable
    uint16_t rowsInBlock;
    uint16_t rowsServed;
    uint16_t section;
    uint16_t firstNameLength;
    uint16_t secondNameLength;
    char firstName[9];
    char secondName[345];
    uint8_t spare[kSpareBytes];

    CursorIdentity identity() const {
        return {section, {firstName, firstNameLength}, {secondName, secondNameLength}};
    }
};
static_assert(!kReferenceAbi || sizeof(sqlcp_ccb) == 532);

CursorIdentity cursorIdentityOf(const sqljra& request);

sqlcp_ccb* findCursor(const sqlcacb& connection, const CursorIdentity& identity);

/// Creates the block of a cursor that is being opened; while a reply is pending it only looks for
/// it. Without `ownBuffer` the block shares the connection's I/O buffer.
sqlcp_retflags sqlcpccb(sqlcacb& connection, sqlcp_ccb*& result, const CursorIdentity& identity,
                        bool ownBuffer, sqlca& ca, bool replyPending);

/// Releases the description and the scratch area, which belong to one reply to an OPEN.
bool forgetRows(const sqlcacb& connection, sqlcp_ccb& cursor, sqlca& ca, Routine& routine);

/// Releases one block; null is none.
sqlcp_retflags sqlcpdcb(sqlcacb& connection, sqlcp_ccb* cursor, bool releaseBuffer, sqlca& ca);

/// Releases all blocks, or with `keepHeld` those that a commit closes.
sqlcp_retflags sqlcpdac(sqlcacb& connection, bool keepHeld, bool releaseBuffers, sqlca& ca);
