// Receiving a reply: the row count of a block of rows, the flags, the outcome, and then whatever
// the kind of request brings.
#include <algorithm>

#include "requester/cursor_blocks.h"
#include "requester/error_mapping.h"
#include "requester/exchange.h"
#include "requester/rows.h"
#include "requester/variables.h"
#include "vek/sqlcodes.h"

namespace {

/// A server of this family says more about itself than the first part of the start-up data.
constexpr std::string_view kServerFamily = "RAROZA";
constexpr std::string_view kLowByteFirstServer = "RAROZAX86";

struct StartupData {
    uint8_t serverData[10];
    uint8_t serverWord[2];
    be16 blockSize;
    uint8_t correlator[4];
    char signature[9];
    uint8_t unused;
};

struct StartupExtension {
    be16 level;
    char applicationId[kMaxApplicationId + 1];
};

/// The correlator comes in the server's own byte order.
uint32_t correlatorOf(const StartupData& data) {
    auto value = std::bit_cast<be32>(data.correlator).get();
    return fieldText(data.signature) == kLowByteFirstServer ? __builtin_bswap32(value) : value;
}

void readStartupData(sqlcp_reply& in, const sqljra& request) {
    sqlcacb& connection = in.connection;
    auto data = readField<StartupData>(in);
    if (data.blockSize < kMinBlockSize || data.blockSize > kMaxTransfer) rejectReply(in);
    if (!in.ok()) return;
    memcpy(connection.serverData, data.serverData, sizeof data.serverData);
    memcpy(connection.application->serverWord, data.serverWord, sizeof data.serverWord);
    memcpy(connection.correlator, data.correlator, sizeof data.correlator);
    connection.blockSize = data.blockSize;
    if (!fieldText(data.signature).starts_with(kServerFamily)) {
        connection.serverLevel = sqlcacb::kBaseLevel;
        return;
    }

    auto extension = readField<StartupExtension>(in);
    if (!in.ok()) return;
    connection.serverLevel = extension.level;
    _sqltspid(correlatorOf(data));
    extension.applicationId[kMaxApplicationId] = '\0';
    if (auto* startup = areaOf<StartupArea>(request, area::kStartup)) {
        memcpy(startup->applicationId, extension.applicationId, sizeof extension.applicationId);
    }
    sqlcc_cond cond{};
    sqlccputapplid(connection.handle, extension.applicationId, &cond);
}

/// Reads the results of a compound statement, one at most for each of its sub-statements.
void readCompoundResults(sqlcp_reply& in, sqlcmpnd& compound, Routine& routine) {
    uint32_t count = readField<be32>(in);
    uint32_t word = readField<be32>(in);
    if (count > statementsOf(compound).size()) rejectReply(in);
    if (routine.failed(in.status, 16)) return;
    bool hasRoom = compound.results != nullptr || count == 0;
    compound.resultCount = hasRoom ? count : 0;
    compound.resultWord = word;
    for (uint32_t i = 0; i < count && in.ok(); ++i) {
        sqlcpgd(in, hasRoom ? compound.results + i * kCompoundResultSize : nullptr,
                kCompoundResultSize);
    }
    if (routine.failed(in.status, 16)) return;
    if (!hasRoom) routine.add(reportBadDescriptor(in.ca));
}

void readDescribeReply(sqlcp_reply& in, sqlda& output) {
    int16_t count = readField<sbe16>(in);
    if (count < 0) rejectReply(in);
    if (in.ok() && count <= output.sqln) readDescription(in, output, count);
    if (in.ok()) output.sqld = count;
}

void readBody(sqlcp_reply& in, sqljra& request, const req_flags& flags, Routine& routine) {
    auto* compound = areaOf<sqlcmpnd>(request, area::kCompound);
    auto* output = areaOf<sqlda>(request, area::kOutput);
    if (flags.compound && routine.failed(sqlcpreq_cmpndrcv(in, *compound), 5)) return;

    if (flags.startup) {
        readStartupData(in, request);
        routine.failed(in.status, 1);
    } else if (flags.compound_results) {
        readCompoundResults(in, *compound, routine);
    } else if (flags.describe) {
        if (output != nullptr) readDescribeReply(in, *output);
        routine.failed(in.status, 17);
    } else if (flags.block_fetch) {
        routine.failed(sqlcp_get_data(in, output, flags.ccb), 18);
    } else if (output != nullptr) {
        routine.failed(sqlcp_get_data(in, output, nullptr), 19);
    }
}

}  // namespace

int16_t readDescription(sqlcp_reply& in, sqlda& target, size_t count) {
    auto header = readField<SqldaHeaderImage>(in);
    for (size_t i = 0; i < count && in.ok(); ++i) {
        auto image = readField<SqlvarImage>(in);
        if (image.sqllen < 0) rejectReply(in);
        if (in.ok()) target.sqlvar[i] = describedColumn(image);
    }
    if (!in.ok()) return 0;
    // The sizes in the header stay the owner's, and no secondary entries travel.
    memcpy(target.sqldaid, header.sqldaid, sizeof target.sqldaid);
    if (isDoubled(target)) target.sqldaid[kDoubledMarkIndex] = ' ';
    return header.sqld;
}

void readRowCount(sqlcp_reply& in, sqlcp_ccb& cursor) {
    cursor.rowsInBlock = readField<be16>(in);
    readField<be16>(in);  // not used
    cursor.rowsServed = 0;
}

sqlcp_retflags sqlcprrv(sqlcacb& connection, sqljra& request, req_flags& flags) {
    Routine routine(RoutineId::receive);
    sqlca& ca = sqlcaOf(request);
    sqlcp_ccb* cursor = flags.ccb;
    sqlcp_io_block ioBlock{connection.ioBuffer, connection.blockSize};
    sqlcp_reply in{connection, ca, cursor != nullptr ? cursor->block : ioBlock};
    if (!receiveReply(in, connection.handle->receiveImmediate, routine, 1)) return routine.status();

    // An OPEN that collects a pending reply may have found a block that has had one already.
    if (cursor != nullptr && flags.open && !forgetRows(connection, *cursor, ca, routine)) {
        return routine.status();
    }
    if (cursor != nullptr && flags.block_fetch) {
        readRowCount(in, *cursor);
        cursor->rowsServed = 1;  // The reply's own outcome is that of the first row.
    }
    uint16_t replyFlags = sqlcp_get_ca_retcode(in);
    bool described = (flags.open || flags.describe) && readField<sbe16>(in) >= 0;
    if (routine.failed(in.status, 1)) return routine.status();

    if (ca.sqlcode < 0) {
        if (flags.open) routine.failed(sqlcpdcb(connection, cursor, true, ca), 4);
    } else if (flags.fetch && ca.sqlcode == sqlcode::kNoMoreRows) {
        if (cursor != nullptr) cursor->state = sqlcp_ccb::State::endOfData;
    } else if (flags.open) {
        readOpenReply(in, request, cursor, replyFlags, described, routine);
    } else {
        readBody(in, request, flags, routine);
    }

    // Last of all, because the reply may lie in the buffer of a block that its flags release.
    flags.ccb = nullptr;
    if ((replyFlags & replyFlag::kReleaseUnheld) != 0) {
        routine.failed(sqlcpdac(connection, true, true, ca), 2);
    } else if ((replyFlags & replyFlag::kReleaseAll) != 0) {
        routine.failed(sqlcpdac(connection, false, true, ca), 3);
    }
    return routine.status();
}
