#include "compound.h"

#include "requests.h"
#include "values.h"

namespace {

constexpr uint8_t kNoRow = 0xFF;

/// Appends the query's first row in the client's types, or the mark of none.
Outcome runQuery(Session& session, Section& section, const CompoundPart& statement,
                 std::string& rows) {
    if (section.open) return {sqlcode::kCursorAlreadyOpen};
    if (!statement.outputs) return {sqlcode::kBadStatement, "a query needs an output area"};
    if (statement.outputs->size() > section.columns.size()) return {sqlcode::kBadDescriptor};

    sqlite3_stmt* query = section.statement.get();
    Outcome outcome = bindInputs(query, statement.inputs);
    if (!outcome.failed()) outcome = joinTransaction(session, false);
    if (outcome.failed()) return outcome;
    int result = sqlite3_step(query);
    if (result == SQLITE_ROW) {
        outcome = putRow(rows, query, *statement.outputs);
    } else if (result == SQLITE_DONE) {
        put(rows, kNoRow);
        outcome = {sqlcode::kNoMoreRows};
    } else {
        outcome = lastFailure(session.database.get());
    }
    sqlite3_reset(query);
    return outcome;
}

Outcome runRowChange(Session& session, Section& section, const CompoundPart& statement,
                     int32_t& changedRows) {
    // A definition would pass by the catalog's bookkeeping, so only rows may change.
    bool searched = section.verb == "UPDATE" || section.verb == "DELETE";
    if (!searched && section.verb != "INSERT") {
        return {sqlcode::kNotAllowed, "only queries and changes of rows can be compound"};
    }
    if (statement.outputs) return {sqlcode::kBadStatement, "it is not a query"};

    sqlite3* database = session.database.get();
    sqlite3_stmt* change = section.statement.get();
    Outcome outcome = bindInputs(change, statement.inputs);
    if (outcome.failed()) return outcome;
    return runChange(session, [&]() -> Outcome {
        int64_t changesBefore = sqlite3_total_changes64(database);
        Outcome stepped = sqlite3_step(change) == SQLITE_DONE ? Outcome{} : lastFailure(database);
        sqlite3_reset(change);
        if (stepped.failed()) return stepped;
        if (sqlite3_total_changes64(database) == changesBefore) {
            return {searched ? sqlcode::kNoMoreRows : 0};
        }
        changedRows = sqlite3_changes(database);
        return {};
    });
}

Outcome run(Session& session, const Request& request, const CompoundPart& statement,
            std::string& rows, int32_t& changedRows) {
    Section* section = findSection(session, request, statement.section);
    if (!section) return kNotPrepared;
    if (!section->columns.empty()) return runQuery(session, *section, statement, rows);
    return runRowChange(session, *section, statement, changedRows);
}

}  // namespace

void answerCompound(Session& session, const Request& request, std::string& reply) {
    session.compoundResults.clear();
    session.compoundFailure = 0;
    Outcome overall = checkPackage(session, request);
    std::string rows;
    int32_t changedRows = 0;
    for (const CompoundPart& statement : request.statements) {
        if (overall.failed()) break;
        int32_t changed = 0;
        Outcome outcome = run(session, request, statement, rows, changed);
        session.compoundResults.push_back({.outcome = makeOutcome(outcome.code, {outcome.token}),
                                           .section = statement.section,
                                           .changedRows = static_cast<uint32_t>(changed)});
        changedRows += changed;
        if (outcome.failed()) session.compoundFailure = session.compoundResults.size();
        // The first failure, or else the first warning, is the whole request's.
        if (outcome.failed() || overall.code == 0) overall = outcome;
    }

    putOutcome(session, overall, 0, changedRows, reply);
    if (!overall.failed()) reply += rows;
}

void answerCompoundResults(const Session& session, std::string& reply) {
    putHead(reply, 0, Outcome{});
    put(reply, be32(session.compoundResults.size()));
    put(reply, be32(session.compoundFailure));
    for (const CompoundResult& result : session.compoundResults) put(reply, result);
}
