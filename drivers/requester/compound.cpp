// Compound statements: several sub-statements in one request, and a row for each in one reply.
#include <algorithm>

#include "requester/error_mapping.h"
#include "requester/rows.h"
#include "requester/variables.h"
#include "vek/sqlcodes.h"

namespace {

std::span<const SubStatement> statementsOf(const sqlcmpnd& compound) {
    return {compound.statements, std::min<size_t>(compound.count, std::size(compound.statements))};
}

size_t imageSize(const sqlda* area) {
    return area != nullptr ? sqldaImageSize(columnCount(*area)) : 0;
}

}  // namespace

sqlcp_retflags sqlcpreq_cmpdlen(sqlcacb& connection, const sqlcmpnd& compound, sqlcplen& lengths,
                                SendMemory& memory, sqlca& ca) {
    Routine routine(RoutineId::compoundLengths);
    auto refuse = [&](uint8_t probe, int32_t code) {
        routine.error(probe, code);
        sqlcpsca(ca, tag::kRequest, code);
        return routine.add(retflag::kSqlcaSet);
    };
    if (memory.sendLengths != nullptr || memory.outputImage != nullptr) {
        routine.failed(retflag::kEnded, memory.sendLengths != nullptr ? 1 : 2);
        return routine.status();
    }
    if (compound.count > std::size(compound.statements)) return refuse(1, sqlcode::kBadDescriptor);

    for (const SubStatement& statement : statementsOf(compound)) {
        if (statement.input != nullptr) lengths.inputCount += columnCount(*statement.input);
    }
    size_t arraySize = lengths.inputCount * sizeof(be32);
    if (arraySize != 0 &&
        sqloAllocate(connection.callerPool, arraySize, 0, memory.sendLengths) != 0) {
        return refuse(3, sqlcode::kNoRequestMemory);
    }

    be32* next = memory.sendLengths;
    for (const SubStatement& statement : statementsOf(compound)) {
        if (statement.input != nullptr) sqlcpreq_varlenset(*statement.input, lengths, next);
        if (statement.output != nullptr) sqlcpreq_outdalen(*statement.output, lengths);
        lengths.total += imageSize(statement.input) + imageSize(statement.output);
        memory.outputImageSize = std::max(memory.outputImageSize, imageSize(statement.output));
    }
    // Unlike a single statement, a compound one counts its input values in the total.
    lengths.total += arraySize + lengths.inputData;
    lengths.inputData = 0;

    if (memory.outputImageSize != 0 &&
        sqloAllocate(connection.callerPool, memory.outputImageSize, 0, memory.outputImage) != 0) {
        return refuse(4, sqlcode::kNoRequestMemory);
    }
    return 0;
}

sqlcp_retflags sqlcpreq_sendcmpnd(RequestStream& out, const sqlcmpnd& compound,
                                  const SendMemory& memory) {
    Routine routine(RoutineId::sendCompound);
    const be32* sendLengths = memory.sendLengths;
    for (const SubStatement& statement : statementsOf(compound)) {
        size_t size = imageSize(statement.output);
        if (size != 0 && (memory.outputImage == nullptr || size > memory.outputImageSize)) {
            routine.failed(retflag::kEnded, memory.outputImage == nullptr ? 1 : 2);
            break;
        }
        MutableBytes image(memory.outputImage, size);
        sqlcplen countedAlready{};
        if (size != 0) sqlcpreq_outdalen_setind(*statement.output, image, countedAlready);
        if (routine.failed(sqlcpreq_sendDAs(out, statement.input, sendLengths, image), 3)) break;
    }
    return routine.status();
}

sqlcp_retflags sqlcpreq_cmpndrcv(ReplyStream& in, const sqlcmpnd& compound) {
    Routine routine(RoutineId::receiveCompound);
    for (const SubStatement& statement : statementsOf(compound)) {
        if (statement.output == nullptr) continue;
        if (routine.failed(sqlcp_get_data(in, statement.output, nullptr), 1)) break;
    }
    return routine.status();
}
