// The part of a request that carries descriptor areas and input values, for a single statement and
// for the sub-statements of a compound one.
#pragma once

#include "common/bytes.h"
#include "requester/block_stream.h"
#include "requester/images.h"

/// Stores the send length of each input at `next`, which it advances, and counts them in `lengths`.
/// Returns false when a value claims to be longer than its variable, and so cannot be sent.
bool sqlcpreq_varlenset(const sqlda& input, sqlcplen& lengths, be32*& next);

/// Counts the receive lengths of the outputs.
void sqlcpreq_outdalen(const sqlda& output, sqlcplen& lengths);

/// The same, and it writes the area's image with each indicator word telling the server whether
/// that variable can take a null.
void sqlcpreq_outdalen_setind(const sqlda& output, MutableBytes image, sqlcplen& lengths);

/// Appends the input area, the output area's image and the input values. Each may be missing; the
/// values go when there are `sendLengths`, which it advances.
sqlcp_retflags sqlcpreq_sendDAs(sqlcp_request& out, const sqlda* input, const be32*& sendLengths,
                                Bytes outputImage);

/// Memory of the caller's pool that the building of a request needs and its sender releases.
struct SendMemory {
    be32* sendLengths = nullptr;
    uint8_t* outputImage = nullptr;
    size_t outputImageSize = 0;
};

/// The sub-statements of a compound statement, of which its record has room for 11.
inline std::span<const SubStatement> statementsOf(const sqlcmpnd& compound) {
    return {compound.statements, std::min<size_t>(compound.count, std::size(compound.statements))};
}

/// Counts a compound statement in `lengths`, and fills the empty `memory` for it. A status other
/// than 0 means that it cannot be sent.
sqlcp_retflags sqlcpreq_cmpdlen(sqlcacb& connection, const sqlcmpnd& compound, sqlcplen& lengths,
                                SendMemory& memory, sqlca& ca);

sqlcp_retflags sqlcpreq_sendcmpnd(sqlcp_request& out, const sqlcmpnd& compound,
                                  const SendMemory& memory);

/// Reads a row for each sub-statement that has outputs.
sqlcp_retflags sqlcpreq_cmpndrcv(sqlcp_reply& in, const sqlcmpnd& compound);
