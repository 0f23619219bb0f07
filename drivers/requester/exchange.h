// One remote request: what kind it is, its sending and its reply.
#pragma once

#include "requester/block_stream.h"
#include "vek/request.h"

struct req_flags {
    bool no_input_data = false;  ///< the input area is described, but its values are not sent
    bool input_names = false;    ///< the input area is built from column names
    bool open = false;
    bool close = false;
    bool startup = false;
    bool describe = false;
    bool fetch = false;
    bool block_fetch = false;  ///< a FETCH that asks for the next block of rows
    bool compound = false;
    bool compound_results = false;
    bool blocking_allowed = true;
    sqlcp_ccb* ccb = nullptr;
    bool awaitsReply = false;  ///< set by the send: the server has this request
};

template <typename T>
T* areaOf(const sqljra& request, size_t index) {
    return static_cast<T*>(request.areas[index].data);
}

inline sqlca& sqlcaOf(const sqljra& request) { return *areaOf<sqlca>(request, area::kSqlca); }

/// Runs a request to its end: from a block of rows that is here already, or through the server.
sqlcp_retflags sqlcpreq(sqlcacb& connection, sqljra& request);

/// Sends a request. With `replyPending` it was sent before, and nothing goes out.
sqlcp_retflags sqlcpsnd(sqlcacb& connection, sqljra& request, req_flags& flags, bool replyPending);

/// Receives a request's reply into the caller's areas.
sqlcp_retflags sqlcprrv(sqlcacb& connection, sqljra& request, req_flags& flags);

/// What follows the outcome in the reply to an OPEN. It may release the block that `in` reads.
void readOpenReply(sqlcp_reply& in, sqljra& request, sqlcp_ccb* cursor, uint16_t replyFlags,
                   bool described, Routine& routine);

/// Reads the image of an area of `count` entries into `target`, which has room for them.
/// Returns the count that the image claims for itself.
int16_t readDescription(sqlcp_reply& in, sqlda& target, size_t count);

/// Reads the count that leads a block of rows.
void readRowCount(sqlcp_reply& in, sqlcp_ccb& cursor);

/// The CLOSE of the cursor that `source` names.
sqljra sqlcp_create_close(const sqljra& source);
