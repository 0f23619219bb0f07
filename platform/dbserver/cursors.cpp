// Preparing queries and delivering their rows: in blocks, unless the cursor is for update.
#include "cursors.h"

#include <utility>

#include "column_types.h"
#include "values.h"

namespace {

constexpr int16_t kDescribed = 0;
constexpr int16_t kNotDescribed = -1;

struct RowCount {
    be16 rows;
    be16 unused;
};

uint16_t numberOf(const Request& request) { return request.number<uint16_t>(area::kSection); }

Section* sectionOf(Session& session, const Request& request) {
    return findSection(session, request, numberOf(request));
}

Outcome prepare(Session& session, const Request& request, Section& section) {
    Translation translation;
    Outcome outcome = compile(session, request.areas[area::kText], translation, section.statement);
    section.verb = translation.verb;
    sqlite3_stmt* statement = section.statement.get();
    if (outcome.failed() || !sqlite3_stmt_readonly(statement)) return outcome;

    int count = sqlite3_column_count(statement);
    if (translation.forUpdate) {
        const char* table = sqlite3_column_table_name(statement, --count);
        if (!table) return {sqlcode::kBadStatement, "the rows of this query cannot be updated"};
        section.updatableTable = table;
    }
    bool isDeclaredCursor = numberOf(request) <= kLastHeldSection;
    return describeColumns(statement, count, session.codePage, isDeclaredCursor, section.columns);
}

void putDescribeReply(const Section* section, const Outcome& outcome, const Request& request,
                      std::string& reply) {
    putHead(reply, 0, outcome);
    put(reply, sbe16(outcome.failed() ? kNotDescribed : kDescribed));
    if (!section || outcome.failed() || !request.outputs) return;
    put(reply, be16(section->columns.size()));
    if (section->columns.size() <= request.outputRoom) putDescription(reply, section->columns);
}

Outcome open(Session& session, const Request& request, Section* section) {
    if (!section) return kNotPrepared;
    if (section->open) return {sqlcode::kCursorAlreadyOpen};
    if (section->columns.empty()) return {sqlcode::kBadStatement, "it is not a query"};
    Outcome outcome = checkPackage(session, request);
    if (!outcome.failed()) outcome = bindInputs(section->statement.get(), request.inputs);
    if (!outcome.failed()) outcome = joinTransaction(session, false);
    section->open = !outcome.failed();
    return outcome;
}

Outcome step(Section& section) {
    sqlite3_stmt* statement = section.statement.get();
    int result = sqlite3_step(statement);
    if (result == SQLITE_DONE) return {sqlcode::kNoMoreRows};
    if (result != SQLITE_ROW) return lastFailure(sqlite3_db_handle(statement));
    size_t expected = section.columns.size() + (section.updatableTable.empty() ? 0 : 1);
    if (static_cast<size_t>(sqlite3_column_count(statement)) != expected) {
        return {sqlcode::kBadStatement, "its table has changed since it was prepared"};
    }
    return {};
}

/// Appends the next row with its head, or only the head that says why there is none.
void putNextRow(std::string& out, Section& section, const std::vector<Column>& columns) {
    section.currentRowId.reset();
    Outcome outcome = section.end.code != 0 ? section.end : step(section);
    size_t start = out.size();
    if (outcome.code == 0) {
        // Nearly every row comes without a warning, so its head is written first and mended if not.
        putHead(out, 0, outcome);
        size_t values = out.size();
        outcome = putRow(out, section.statement.get(), columns);
        if (!section.updatableTable.empty() && !outcome.failed()) {
            section.currentRowId =
                sqlite3_column_int64(section.statement.get(), section.columns.size());
        }
        if (outcome.code == 0) return;
        if (!outcome.failed()) {
            std::string head;
            putHead(head, 0, outcome);
            out.replace(start, values - start, head);
            return;
        }
    }
    out.resize(start);
    putHead(out, 0, outcome);
    section.end = outcome;
    sqlite3_reset(section.statement.get());
}

/// Appends the rows that fit before `limit`. The client reads all but a first row later, when the
/// reply must be over, so only that one may run on into further blocks.
void putBlock(std::string& reply, Section& section, size_t limit, bool firstMayRunOn) {
    size_t countAt = reply.size();
    put(reply, RowCount{});
    uint16_t rows = 0;
    do {
        size_t start = reply.size();
        if (section.nextRow.empty()) {
            putNextRow(reply, section, section.columns);
        } else {
            reply += std::exchange(section.nextRow, {});
        }
        if (reply.size() > limit && !(rows == 0 && firstMayRunOn)) {
            section.nextRow = reply.substr(start);
            reply.resize(start);
            break;
        }
        ++rows;
    } while (section.end.code == 0 && reply.size() < limit);
    reply.replace(countAt, sizeof(RowCount), asText(bytesOf(RowCount{rows, 0})));
}

bool wasInterrupted(const Section& section) { return section.end.code == sqlcode::kInterrupted; }

}  // namespace

void answerPrepare(Session& session, const Request& request, std::string& reply) {
    std::pair key(std::string(request.areas[area::kPackage]), numberOf(request));
    session.sections.erase(key);
    Section section;
    Outcome outcome = checkPackage(session, request);
    if (!outcome.failed()) outcome = prepare(session, request, section);
    putDescribeReply(&section, outcome, request, reply);
    if (!outcome.failed()) session.sections[key] = std::move(section);
}

void answerDescribe(Session& session, const Request& request, std::string& reply) {
    const Section* section = sectionOf(session, request);
    putDescribeReply(section, section ? Outcome{} : kNotPrepared, request, reply);
}

void answerOpen(Session& session, const Request& request, std::string& reply) {
    Section* section = sectionOf(session, request);
    Outcome outcome = open(session, request, section);
    auto options = ByteReader(asBytes(request.areas[area::kOptions])).read<RequestOptions>();
    uint16_t held = isHeld(numberOf(request)) ? kCursorHeld : 0;

    if (!outcome.failed() && options.mode == 1 && section->updatableTable.empty()) {
        putHead(reply, held | kCursorBlocked, outcome);
        put(reply, sbe16(kDescribed));
        put(reply, be16(section->columns.size()));
        putDescription(reply, section->columns);
        size_t blockEnd = (reply.size() + kBlockPayload - 1) / kBlockPayload * kBlockPayload;
        if (blockEnd - reply.size() >= sizeof(RowCount)) putBlock(reply, *section, blockEnd, false);
        if (!wasInterrupted(*section)) return;

        outcome = section->end;
        closeCursor(*section);
        reply.clear();
    }
    putHead(reply, held, outcome);
    put(reply, sbe16(kNotDescribed));
}

void answerFetch(Session& session, const Request& request, std::string& reply) {
    Section* section = sectionOf(session, request);
    Outcome outcome{sqlcode::kCursorNotOpen};
    if (section && section->open && request.wantsBlock) {
        putBlock(reply, *section, kBlockPayload, true);
        if (!wasInterrupted(*section)) return;
        // An interrupted client fetches no further, so it would miss an error behind the rows.
        outcome = section->end;
        section->nextRow.clear();
        reply.clear();
    } else if (section && section->open) {
        if (request.outputs && request.outputs->size() <= section->columns.size()) {
            return putNextRow(reply, *section, *request.outputs);
        }
        outcome = {sqlcode::kBadDescriptor};
    }
    if (request.wantsBlock) put(reply, RowCount{1, 0});
    putHead(reply, 0, outcome);
}

void answerClose(Session& session, const Request& request, std::string& reply) {
    Section* section = sectionOf(session, request);
    bool wasOpen = section && section->open;
    if (wasOpen) closeCursor(*section);
    putHead(reply, 0, Outcome{wasOpen ? 0 : sqlcode::kCursorNotOpen});
}
