// Building and sending a request. On the wire it is: the request block's image, sqlcplen, the send
// length of each input, the parameter areas, the descriptor areas, the input values.
#include <algorithm>

#include "requester/caller_pool.h"
#include "requester/cursor_blocks.h"
#include "requester/exchange.h"
#include "requester/variables.h"

namespace {

constexpr size_t kLocalSendLengths = 30;

/// A request on its way out. Everything is measured and allocated before the first byte is
/// written, so that a request which cannot be built leaves nothing on the wire.
struct Draft {
    sqlcacb& connection;
    const sqljra& request;
    const req_flags& flags;
    Routine& routine;

    sqlca& ca = sqlcaOf(request);
    const sqlda* input = areaOf<sqlda>(request, area::kInput);
    const sqlcmpnd* compound = nullptr;
    RequestImage image = imageOf(request);
    sqlcplen lengths{};
    const be32* sendLengths = nullptr;
    be32 localSendLengths[kLocalSendLengths]{};

    SendMemory memory{};
    SendMemory compoundMemory{};
    sqlda* namesArea = nullptr;

    PoolCall at(uint8_t probe, std::string_view module = tag::kSend) const {
        return {connection, ca, routine, module, probe};
    }
};

std::span<const char* const> columnNamesOf(const sqljra& request) {
    const auto* names = areaOf<const char*>(request, area::kColumnNames);
    size_t count = request.areas[area::kColumnNames].length & UINT16_MAX;
    return {names, names != nullptr ? std::min<size_t>(count, INT16_MAX) : 0};
}

bool describeColumnNames(Draft& draft) {
    std::span<const char* const> names = columnNamesOf(draft.request);
    size_t size = sqldaSize(names.size());
    if (!allocate(draft.namesArea, size, draft.at(4, tag::kRequest))) return false;

    sqlda& described = *draft.namesArea;
    memset(&described, 0, size);
    described.sqln = described.sqld = static_cast<int16_t>(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        sqlname& name = described.sqlvar[i].sqlname;
        name.length = static_cast<int16_t>(strnlen(names[i], sizeof name.data));
        memcpy(name.data, names[i], name.length);
    }
    draft.input = &described;
    draft.image.areas[area::kInput] = {sqldaImageSize(names.size()), areaKind::kSqlda,
                                       pointerWord(&described)};
    draft.image.areas[area::kColumnNames].length = names.size() * sizeof(be32);
    return true;
}

bool measureOutput(Draft& draft, const sqlda& output) {
    SendMemory& memory = draft.memory;
    size_t size = sqldaImageSize(columnCount(output));
    if (!allocate(memory.outputImage, size, draft.at(5))) return false;
    draft.lengths.outputCount = columnCount(output);
    if (!draft.flags.block_fetch && !draft.flags.compound) {
        memory.outputImageSize = size;
        sqlcpreq_outdalen_setind(output, {memory.outputImage, size}, draft.lengths);
    }
    return true;
}

bool measureInput(Draft& draft) {
    size_t count = columnCount(*draft.input);
    be32* next = draft.localSendLengths;
    if (count > kLocalSendLengths) {
        if (!allocate(next, count * sizeof(be32), draft.at(6))) return false;
        draft.memory.sendLengths = next;
    }
    draft.sendLengths = next;
    draft.lengths.inputCount = count;
    draft.lengths.total += count * sizeof(be32);
    if (sqlcpreq_varlenset(*draft.input, draft.lengths, next)) return true;
    draft.routine.add(reportBadDescriptor(draft.ca));
    return false;
}

bool measure(Draft& draft) {
    const req_flags& flags = draft.flags;
    if (flags.input_names && !describeColumnNames(draft)) return false;
    if (flags.block_fetch) draft.image.areas[area::kOutput].length = 0;
    const auto* output = areaOf<sqlda>(draft.request, area::kOutput);
    if (output != nullptr && !measureOutput(draft, *output)) return false;

    draft.lengths.total = sizeof draft.image + sizeof draft.lengths;
    for (size_t i = area::kFirstParameter; i < area::kCount; ++i) {
        draft.lengths.total += draft.image.areas[i].length;
    }
    if (flags.compound || flags.compound_results) {
        draft.compound = areaOf<sqlcmpnd>(draft.request, area::kCompound);
    }
    if (flags.compound) {
        sqlcp_retflags status = sqlcpreq_cmpdlen(draft.connection, *draft.compound, draft.lengths,
                                                 draft.compoundMemory, draft.ca);
        draft.routine.add(status);
        draft.sendLengths = draft.compoundMemory.sendLengths;
        return status == 0;
    }
    return draft.input == nullptr || flags.no_input_data || flags.input_names ||
           measureInput(draft);
}

/// Appends a parameter area; the two that hold pointers go as images.
sqlcp_retflags appendArea(const Draft& draft, sqlcp_request& out, size_t index) {
    size_t length = draft.image.areas[index].length;
    if (index == area::kCompound && draft.compound != nullptr) {
        CompoundImage image = imageOf(*draft.compound);
        size_t known = std::min(length, sizeof image);
        sqlcp_retflags status = sqlcpmd(out, &image, known);
        return hasEnded(status) ? status : sqlcpmd(out, nullptr, length - known);
    }
    if (index == area::kColumnNames && draft.flags.input_names) {
        for (const char* name : columnNamesOf(draft.request)) {
            be32 word = pointerWord(name);
            if (sqlcp_retflags status = sqlcpmd(out, &word, sizeof word)) return status;
        }
        return 0;
    }
    return sqlcpmd(out, draft.request.areas[index].data, length);
}

bool appendAll(Draft& draft, sqlcp_request& out) {
    Routine& routine = draft.routine;
    if (routine.failed(sqlcpmd(out, &draft.image, sizeof draft.image), 7) ||
        routine.failed(sqlcpmd(out, &draft.lengths, sizeof draft.lengths), 7) ||
        routine.failed(sqlcpmd(out, draft.sendLengths, draft.lengths.inputCount * sizeof(be32)),
                       7)) {
        return false;
    }
    for (size_t i = area::kFirstParameter; i < area::kCount; ++i) {
        if (draft.image.areas[i].length == 0) continue;
        if (routine.failed(appendArea(draft, out, i), 8)) return false;
    }
    if (draft.flags.compound) {
        return !routine.failed(sqlcpreq_sendcmpnd(out, *draft.compound, draft.compoundMemory), 10);
    }
    Bytes outputImage(draft.memory.outputImage, draft.memory.outputImageSize);
    return !routine.failed(sqlcpreq_sendDAs(out, draft.input, draft.sendLengths, outputImage), 9);
}

bool transmit(Draft& draft) {
    // The short trace keeps the password of a start-up request out of the trace.
    sqlcp_request out{draft.connection, draft.ca, draft.flags.startup};
    if (!appendAll(draft, out)) return false;
    if (out.position == kBlockHeader) return true;

    sqlcc_cond cond{};
    int16_t failure = sendBlock(out, cond);
    if (failure == commRc::kOk) return true;
    draft.routine.commError(11, failure);
    reportCommFailure(draft.ca, tag::kSend, failure, draft.connection, cond);
    draft.routine.add(retflag::kHardFailure);
    return false;
}

/// Gives an OPEN its cursor block, and tells the server whether that worked.
bool offerBlocking(sqlcacb& connection, sqljra& request, req_flags& flags, bool replyPending,
                   Routine& routine) {
    sqlcp_retflags status = sqlcpccb(connection, flags.ccb, cursorIdentityOf(request), true,
                                     sqlcaOf(request), replyPending);
    if (routine.failed(status, 1)) return false;
    if ((status & retflag::kNotSent) != 0) {
        routine.error(2);
        return false;
    }
    if (auto* options = areaOf<RequestOptions>(request, area::kOptions)) {
        options->mode = (status & retflag::kUnblocked) != 0 ? 0 : 1;
        request.areas[area::kOptions].length += sizeof options->mode;
    }
    return true;
}

}  // namespace

sqlcp_retflags sqlcpsnd(sqlcacb& connection, sqljra& request, req_flags& flags, bool replyPending) {
    Routine routine(RoutineId::send);
    sqlca& ca = sqlcaOf(request);
    flags.awaitsReply = false;
    // An error that the caller has found already keeps the request from going out.
    if (ca.sqlcode < 0 && !replyPending) return routine.add(retflag::kSqlcaSet);

    if (flags.open && flags.blocking_allowed &&
        !offerBlocking(connection, request, flags, replyPending, routine)) {
        return routine.status();
    }
    if (flags.close) {
        sqlcp_ccb* cursor = findCursor(connection, cursorIdentityOf(request));
        if (routine.failed(sqlcpdcb(connection, cursor, true, ca), 3)) return routine.status();
    }
    if (auto* output = areaOf<sqlda>(request, area::kOutput); output != nullptr && flags.describe) {
        output->sqld = 0;
    }
    if (replyPending) {
        flags.awaitsReply = true;
        return routine.status();
    }

    Draft draft{connection, request, flags, routine};
    flags.awaitsReply = measure(draft) && transmit(draft);
    for (const SendMemory& memory : {draft.memory, draft.compoundMemory}) {
        release(memory.outputImage, draft.at(12));
        release(memory.sendLengths, draft.at(13));
    }
    release(draft.namesArea, draft.at(14));
    // A block left behind by an OPEN that never went out would make the cursor look open.
    if (flags.open && !flags.awaitsReply) routine.add(sqlcpdcb(connection, flags.ccb, true, ca));
    return routine.status();
}
