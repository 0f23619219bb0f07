// The requests that change data, end a transaction or check variables, and the choice among all
// requests.
#include "requests.h"

#include <algorithm>

#include "catalog.h"
#include "compound.h"
#include "cursors.h"
#include "values.h"

namespace {

/// Gives a positioned statement the row that its cursor is on.
Outcome bindCurrentRow(Session& session, Section* cursor, sqlite3_stmt* statement) {
    // The statement must be the one compiled last, because changedTable comes from that
    // compilation. Its first parameter takes the row id. A cursor that is open but on no row, or
    // that was opened for another table, gives kNotPositioned.
    if (!cursor || !cursor->open) return {sqlcode::kCursorNotOpen};
    if (!cursor->currentRowId || cursor->updatableTable != session.facts.changedTable) {
        return {sqlcode::kNotPositioned};
    }
    sqlite3_bind_int64(statement, 1, *cursor->currentRowId);
    return {};
}

// Checks the package, compiles the text, binds the parameters and only then enters runChange, so a
// request refused in the earlier steps starts no transaction.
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
    // A statement with result columns is refused before it runs, because this request's reply has
    // no place for rows.
    if (sqlite3_column_count(statement) > 0) {
        return {sqlcode::kBadStatement, "it gives rows, which only a query can deliver"};
    }
    Section* cursor = nullptr;
    // A section that is not found stays null here, and bindCurrentRow answers it like a closed
    // cursor.
    if (translation.positionedOn) cursor = findSection(session, request, *translation.positionedOn);
    outcome = translation.positionedOn ? bindCurrentRow(session, cursor, statement)
                                       : bindInputs(statement, request.inputs);
    if (outcome.failed()) return outcome;

    return runChange(session, [&]() -> Outcome {
        // sqlite3_changes can still hold the count of an earlier statement, so it is read only
        // when the running total has moved. If the total goes from 40 to 43 through three updated
        // rows, changedRows becomes 3. If it stays at 40, an UPDATE or DELETE reports kNoMoreRows,
        // while other statements report success.
        int64_t changesBefore = sqlite3_total_changes64(database);
        if (sqlite3_step(statement) != SQLITE_DONE) return lastFailure(database);
        if (session.facts.changesSchema) return noteSchemaChange(session);
        // The row is gone, so a second positioned statement on it gets kNotPositioned.
        if (cursor && translation.verb == "DELETE") cursor->currentRowId.reset();
        if (sqlite3_total_changes64(database) != changesBefore) {
            changedRows = sqlite3_changes(database);
            return {};
        }
        bool searched = translation.verb == "UPDATE" || translation.verb == "DELETE";
        return {searched ? sqlcode::kNoMoreRows : 0};
    });
}

/// Only the two requests that describe variables without their values have input areas without
/// values, and they have no output area.
bool hasFittingAreas(const Request& request) {
    using namespace statementRequest;
    bool describesOnly = request.type == kInputWithoutData || request.type == kInputNames;
    if (describesOnly && request.outputs) return false;
    // In a compound request the variables belong to the single statements, so those are searched
    // too.
    bool hasInputs = !request.inputs.empty() ||
                     std::any_of(request.statements.begin(), request.statements.end(),
                                 [](const CompoundPart& part) { return !part.inputs.empty(); });
    // A request without inputs passes. Otherwise values must be present exactly when the type is
    // not one of the two describing ones: kExecute without values fails, and so does kInputNames
    // with them.
    return !hasInputs || request.hasInputValues != describesOnly;
}

/// The variables that a client means to give a prepared statement, described before their values.
Outcome checkInputVariables(Session& session, const Request& request) {
    // The missing section is reported only after the package check, so an unbound package is the
    // error that the client sees first.
    Section* section = findSection(session, request, request.number<uint16_t>(area::kSection));
    Outcome outcome = checkPackage(session, request);
    if (outcome.failed()) return outcome;
    if (!section) return kNotPrepared;
    return checkInputs(section->statement.get(), request.inputs);
}

/// Whether the table that the text names has every column that the input area names.
Outcome checkColumnNames(Session& session, const Request& request) {
    std::optional<TableName> table = parseTableName(request.areas[area::kText]);
    if (!table) return {sqlcode::kBadStatement, "the text is not the name of a table"};
    if (request.inputs.empty()) return {sqlcode::kBadDescriptor};
    // The engine does the checking: for columns A and B of table T, a query that selects both from
    // T is compiled but not run, and an unknown name makes the compilation fail. This needs
    // SQLITE_DBCONFIG_DQS_DML to be off, as openSessionDatabase sets it, or an unknown name in
    // double quotes would pass as a text.
    std::string query = "SELECT ";
    for (const InputValue& input : request.inputs) {
        // Comparing addresses finds the first column, which gets no comma before it.
        query += (&input == &request.inputs.front() ? "" : ", ") + quotedName(input.column.name);
    }
    query += " FROM ";
    if (!table->schema.empty()) query += quotedName(table->schema) + ".";
    query += quotedName(table->name);
    Translation translation;
    Statement statement;
    return compile(session, query, translation, statement);
}

}  // namespace

void putOutcome(const Session& session, const Outcome& outcome, uint16_t flags, int32_t changedRows,
                std::string& reply) {
    sqlca ca = makeOutcome(outcome.code, {outcome.token});
    ca.sqlerrd[kChangedRowsWord] = changedRows;
    ca.sqlerrd[kUncommittedWord] = hasUncommittedChanges(session);
    putHead(reply, flags, ca);
}

void answerStatement(Session& session, const Request& request, std::string& reply) {
    using namespace statementRequest;
    // This outcome remains for a type that the switch does not know.
    Outcome outcome{sqlcode::kNotAllowed, "request type " + std::to_string(request.type)};
    uint16_t flags = 0;
    int32_t changedRows = 0;
    if (!hasFittingAreas(request)) {
        return putOutcome(session, {sqlcode::kBadDescriptor}, 0, 0, reply);
    }
    // Cases that return write their whole reply themselves; those that break share the putOutcome
    // at the end.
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
        case kInputWithoutData: outcome = checkInputVariables(session, request); break;
        case kInputNames: outcome = checkColumnNames(session, request); break;
        case kCompound: return answerCompound(session, request, reply);
        case kCompoundResults: return answerCompoundResults(session, reply);
        case kCommit:
        case kRollback:
            outcome = endTransaction(session, request.type == kCommit);
            // A failed commit is flagged like a rollback, because endTransaction then rolls back
            // and closes the held cursors too.
            flags = request.type == kCommit && !outcome.failed() ? kCommitted : kAllCursorsClosed;
            break;
        default: break;
    }
    putOutcome(session, outcome, flags, changedRows, reply);
}
