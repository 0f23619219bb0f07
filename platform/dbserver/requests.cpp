// The requests that change data or end a transaction, and the choice among all requests.
#include "requests.h"

#include "catalog.h"
#include "cursors.h"
#include "values.h"

namespace {

/// Gives a positioned statement the row that its cursor is on.
Outcome bindCurrentRow(Session& session, Section* cursor, sqlite3_stmt* statement) {
    if (!cursor || !cursor->open) return {sqlcode::kCursorNotOpen};
    if (!cursor->currentRowId || cursor->updatableTable != session.facts.changedTable) {
        return {sqlcode::kNotPositioned};
    }
    sqlite3_bind_int64(statement, 1, *cursor->currentRowId);
    return {};
}

Outcome executeImmediate(Session& session, const Request& request, int32_t& changedRows) {
    Translation translation;
    Statement compiled;
    Outcome outcome = checkPackage(session, request);
    if (!outcome.failed()) {
        outcome = compile(session, request.areas[area::kText], translation, compiled);
    }
    if (outcome.failed()) return outcome;

    sqlite3* database = session.database.get();
    sqlite3_stmt* statement = compiled.get();
    if (sqlite3_column_count(statement) > 0) {
        return {sqlcode::kBadStatement, "it gives rows, which only a query can deliver"};
    }
    Section* cursor = nullptr;
    if (translation.positionedOn) cursor = findSection(session, request, *translation.positionedOn);
    outcome = translation.positionedOn ? bindCurrentRow(session, cursor, statement)
                                       : bindInputs(statement, request.inputs);
    if (outcome.failed()) return outcome;

    return runChange(session, [&]() -> Outcome {
        int64_t changesBefore = sqlite3_total_changes64(database);
        if (sqlite3_step(statement) != SQLITE_DONE) return lastFailure(database);
        if (session.facts.changesSchema) return noteSchemaChange(session);
        if (cursor && translation.verb == "DELETE") cursor->currentRowId.reset();
        if (sqlite3_total_changes64(database) != changesBefore) {
            changedRows = sqlite3_changes(database);
            return {};
        }
        bool searched = translation.verb == "UPDATE" || translation.verb == "DELETE";
        return {searched ? sqlcode::kNoMoreRows : 0};
    });
}

}  // namespace

void answerStatement(Session& session, const Request& request, std::string& reply) {
    using namespace statementRequest;
    Outcome outcome{sqlcode::kNotAllowed, "request type " + std::to_string(request.type)};
    uint16_t flags = 0;
    int32_t changedRows = 0;
    switch (request.type) {
        case kPrepare: return answerPrepare(session, request, reply);
        case kDescribe: return answerDescribe(session, request, reply);
        case kOpen: return answerOpen(session, request, reply);
        case kFetch: return answerFetch(session, request, reply);
        case kClose: return answerClose(session, request, reply);
        case kExecute: outcome = executeImmediate(session, request, changedRows); break;
        case kBind: outcome = bindPackage(session, request); break;
        case kGatherStatistics:
            outcome = runChange(
                session, [&] { return gatherStatistics(session, request.areas[area::kText]); });
            break;
        case kCommit:
        case kRollback:
            outcome = endTransaction(session, request.type == kCommit);
            flags = request.type == kCommit && !outcome.failed() ? kCommitted : kAllCursorsClosed;
            break;
        default: break;
    }
    sqlca ca = makeOutcome(outcome.code, {outcome.token});
    ca.sqlerrd[kChangedRowsWord] = changedRows;
    ca.sqlerrd[kUncommittedWord] = hasUncommittedChanges(session);
    putHead(reply, flags, ca);
}
