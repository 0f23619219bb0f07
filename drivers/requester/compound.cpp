// Compound statements: several sub-statements in one request, and a row for each in one reply.
#include <algorithm>

#include "requester/caller_pool.h"
#include "requester/rows.h"
#include "requester/variables.h"

namespace {

// A missing descriptor counts as an image of 0 bytes, which lets the callers add and compare sizes
// without asking whether there is one.
size_t imageSize(const sqlda* area) {
    return area != nullptr ? sqldaImageSize(columnCount(*area)) : 0;
}

}  // namespace

// Runs before sqlcpreq_sendcmpnd, which relies on the memory set up here. Both pointers must be
// null on entry, or the blocks they hold would be lost. On failure nothing is released: what was
// allocated stays in `memory` for its owner.
sqlcp_retflags sqlcpreq_cmpdlen(sqlcacb& connection, const sqlcmpnd& compound, sqlcplen& lengths,
                                SendMemory& memory, sqlca& ca) {
    Routine routine(RoutineId::compoundLengths);
    if (memory.sendLengths != nullptr || memory.outputImage != nullptr) {
        routine.failed(retflag::kEnded, memory.sendLengths != nullptr ? 1 : 2);
        return routine.status();
    }
    // The count comes with the request and bounds the walks over the statements below, so it is
    // checked before the first of them.
    if (compound.count > std::size(compound.statements)) {
        return routine.add(reportBadDescriptor(ca));
    }

    // The first of two walks. The array of lengths is shared by all sub-statements, so their input
    // columns are counted before it can be allocated: inputs of 2 and 3 columns need 5 entries, or
    // 20 bytes.
    for (const SubStatement& statement : statementsOf(compound)) {
        if (statement.input != nullptr) lengths.inputCount += columnCount(*statement.input);
    }
    size_t arraySize = lengths.inputCount * sizeof(be32);
    if (arraySize != 0 &&
        !allocate(memory.sendLengths, arraySize, {connection, ca, routine, tag::kRequest, 3})) {
        return routine.status();
    }

    be32* next = memory.sendLengths;
    for (const SubStatement& statement : statementsOf(compound)) {
        if (statement.input != nullptr && !sqlcpreq_varlenset(*statement.input, lengths, next)) {
            return routine.add(reportBadDescriptor(ca));
        }
        if (statement.output != nullptr) sqlcpreq_outdalen(*statement.output, lengths);
        lengths.total += imageSize(statement.input) + imageSize(statement.output);
        // One buffer serves all output images, because they are sent one after another. Images of
        // 60 and 104 bytes add 164 to the total but need a buffer of 104.
        memory.outputImageSize = std::max(memory.outputImageSize, imageSize(statement.output));
    }
    // Unlike a single statement, a compound one counts its input values in the total.
    lengths.total += arraySize + lengths.inputData;
    // Cleared because the total has just taken it in; left standing, it could be counted twice.
    lengths.inputData = 0;

    if (memory.outputImageSize != 0) {
        // The result needs no test, since a failure is already in the routine's status, which is
        // returned next.
        allocate(memory.outputImage, memory.outputImageSize,
                 {connection, ca, routine, tag::kRequest, 4});
    }
    return routine.status();
}

sqlcp_retflags sqlcpreq_sendcmpnd(sqlcp_request& out, const sqlcmpnd& compound,
                                  const SendMemory& memory) {
    Routine routine(RoutineId::sendCompound);
    const be32* sendLengths = memory.sendLengths;
    for (const SubStatement& statement : statementsOf(compound)) {
        size_t size = imageSize(statement.output);
        // Checks the buffer against this statement's image before it is written, in case the
        // compound is not the one that was measured.
        if (size != 0 && (memory.outputImage == nullptr || size > memory.outputImageSize)) {
            routine.failed(retflag::kEnded, memory.outputImage == nullptr ? 1 : 2);
            break;
        }
        MutableBytes image(memory.outputImage, size);
        // The lengths were added up in sqlcpreq_cmpdlen. This second count goes into a scratch
        // record and is dropped; the call is made for the image.
        sqlcplen countedAlready{};
        if (size != 0) sqlcpreq_outdalen_setind(*statement.output, image, countedAlready);
        if (routine.failed(sqlcpreq_sendDAs(out, statement.input, sendLengths, image), 3)) break;
    }
    return routine.status();
}

sqlcp_retflags sqlcpreq_cmpndrcv(sqlcp_reply& in, const sqlcmpnd& compound) {
    Routine routine(RoutineId::receiveCompound);
    for (const SubStatement& statement : statementsOf(compound)) {
        // A sub-statement without output variables takes nothing from the stream. The others must
        // be read in the order in which they were sent, and the first failure ends the walk, as
        // the position in the reply is then lost.
        if (statement.output == nullptr) continue;
        if (routine.failed(sqlcp_get_data(in, statement.output, nullptr), 1)) break;
    }
    return routine.status();
}
