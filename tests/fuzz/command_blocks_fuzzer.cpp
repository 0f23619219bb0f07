// Sends the back end a few commands, over statements whose columns and values are arbitrary too.
//
// Input: a byte of switches; a count and that many columns (type, length, code page); then
// commands, each a request code, a count and that many patches (offset, length, bytes) of the
// block. What follows the word "ANSWERS" is read by the administrative calls and by REORGCHK's
// queries (see library_answers.h).
#include "backend/process/extra_blocks.h"
#include "backend/process/startup.h"
#include "backend/sql/cursor_table.h"
#include "backend/sql/descriptor_area.h"
#include "harness.h"
#include "library_answers.h"
#include "support/files.h"

namespace {

constexpr int32_t kReorgchk = 48;

ScriptedQuery readQuery(ByteReader& input) {
    ScriptedQuery query;
    for (int count = input.read<uint8_t>() % 32; count > 0; --count) {
        int type = sqltype::kDate + input.read<uint8_t>() % 128;
        int length = input.read<sbe16>();
        query.columns.push_back({"NAME", type, length, input.read<uint8_t>()});
    }
    query.rows.resize(2);
    return query;
}

void fillBuffers(sqlda& area, Bytes noise) {
    int index = 0;
    for (sqlvar& column : columnsOf(area)) {
        unsigned size = 0;
        sqlca unused{};
        clp_get_sqldata_size(&area, index++, &size, &unused);
        memset(column.sqldata, noise.back(), size);
        copyBytes({column.sqldata, size}, noise);
        if (isNullable(column)) *column.sqlind = static_cast<int8_t>(noise.back());
    }
}

void runNextCommand(ByteReader& input) {
    Image command = commandImage(input.read<int8_t>()).put(at::kParm + 32784, "CURSOR");
    applyPatches(command, input);
    std::vector<std::string> blocks;
    for (size_t i = 0; i < kMaxExtraBlocks; ++i) {
        if (command.get32(at::blockReference(i)) == 0) continue;
        command.put32(at::blockSize(i), command.get32(at::blockSize(i)) % 1024);
        blocks.push_back(Image(4).bytes.append(asText(input.take(input.read<uint8_t>()))));
    }
    int result = serve(command, blocks).result;
    require(result != kStop || clpbGlob.stop_bp != 0, "a handler that gives up stops the process");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr std::string_view kDivider = "ANSWERS";
    std::string_view whole = asText({data, size});
    size_t divider = std::min(whole.find(kDivider), size);
    ByteReader input({data, divider});
    ByteReader answers(asBytes(slice(whole, divider + kDivider.size())));

    clpbGlob.stop_bp = 0;
    wipe(clpbGlob.restore_save);
    clpbGlob.clp_rqmsg = {};
    clp_fpbp_init();
    auto switches = input.read<uint8_t>();
    clpbGlob.clp_rqmsg.cmdopt.autocommit = switches & 1;
    clpbGlob.clp_rqmsg.cmdopt.prompting = switches >> 7;
    clpbGlob.locale.codepage = (switches & 2) != 0 ? codepage::kEucJapanese : codepage::kLatin1;
    clpbGlob.expansion_factor = switches >> 2 & 3;

    queues = {};
    statements.log.clear();
    statements.connectionState = switches >> 4 & 7;
    statements.willFind(readQuery(input));
    statements.afterCall = [&](const std::string& call, sqlda* area, sqlca& outcome) {
        if (!call.starts_with("FETCH") || outcome.sqlcode != 0) return;
        fillBuffers(*area, {data, size});
        if (clpbGlob.cmdcb.reqcode == kReorgchk) answerFetch(*area, outcome, answers);
    };
    answerLibraryCallsFrom(answers);
    for (int count = 0; count < 8 && input.remaining() > 0; ++count) runNextCommand(input);

    releaseKeptBlocks();
    for (int slot = 0; slot < kAllCursors; ++slot) freeCursorSlot(slot);
    require(allocations.live == 0, "every block is released");
    return 0;
}
