/*
 * Opens a client's database, limits what its SQL may do, and compiles and runs its statements in
 * transactions that start when one is needed. compile clears the session's facts, and the
 * authorizer fills them while the engine compiles, so they describe the client's latest statement.
 * Statements of the server run under a Privilege, which lifts the limits and leaves the facts
 * alone. runChange wraps each change, and endTransaction commits or rolls back and closes cursors.
 * The engine's callbacks hold the Session's address, so it must not move while its database is in
 * use.
 */
#include "session.h"

#include <unistd.h>

#include "catalog.h"
#include "registry.h"

namespace {

constexpr int kStepsBetweenChecks = 20'000;
constexpr int kLockPauseMicroseconds = 5'000;
// 6,000 pauses of 5,000 microseconds add up to about 30 seconds before a lock is given up.
constexpr int kLockAttempts = 6'000;

// The engine passes null for names that an action does not have; those match nothing.
bool named(const char* name, std::string_view wanted) {
    return name && equalsIgnoringCase(name, wanted);
}

/// Keeps a client's SQL inside its database, out of the server's own tables and out of the
/// handling of transactions.
int authorize(void* context, int action, const char* first, const char* second, const char* schema,
              const char* trigger) {
    auto& session = *static_cast<Session*>(context);
    if (session.privileged > 0) return SQLITE_OK;
    // The bookkeeping table is refused even for reading, whereas the catalog, tested next, may be
    // read but not changed.
    if (named(first, kBookkeepingTable) || named(second, kBookkeepingTable)) return SQLITE_DENY;
    if (action != SQLITE_READ && (named(schema, kCatalogSchema) || named(first, kCatalogSchema))) {
        return SQLITE_DENY;
    }
    switch (action) {
        case SQLITE_ATTACH:
        case SQLITE_DETACH:
        case SQLITE_PRAGMA:
        case SQLITE_TRANSACTION:
        case SQLITE_SAVEPOINT:
        case SQLITE_CREATE_VTABLE: return SQLITE_DENY;
        case SQLITE_ALTER_TABLE: session.facts.changesSchema = true; return SQLITE_OK;
        case SQLITE_INSERT:
        case SQLITE_UPDATE:
        case SQLITE_DELETE:
            // The engine reports CREATE and DROP as changes to sqlite_master, so this is where
            // they are noticed.
            session.facts.changesSchema |= named(first, "sqlite_master");
            // Only the statement's own target counts: if a DELETE on A fires a trigger that
            // deletes from B, changedTable stays A.
            if (!trigger && session.facts.changedTable.empty()) session.facts.changedTable = first;
            return SQLITE_OK;
        default: return SQLITE_OK;
    }
}

// A result other than 0 makes the engine stop the running statement. isInterrupted must be set
// before then, since calling an empty std::function throws.
int checkForInterrupt(void* context) { return static_cast<Session*>(context)->isInterrupted(); }

int waitForLock(void* context, int attempts) {
    // 0 tells the engine to give up and report the lock, 1 to try again. An interrupt therefore
    // looks like a lock at first, and runChange tells them apart.
    if (attempts >= kLockAttempts || checkForInterrupt(context)) return 0;
    usleep(kLockPauseMicroseconds);
    return 1;
}

Package packageOf(const Request& request) {
    // Trailing blanks are padding in the two names, but the token is compared byte for byte.
    return {std::string(trimRight(request.areas[area::kCreator])),
            std::string(trimRight(request.areas[area::kPackage])),
            std::string(request.areas[area::kToken])};
}

}  // namespace

Outcome openSessionDatabase(Session& session, const std::string& directory) {
    // An invalid name is not made into a path; it leaves the database null and is answered like an
    // unknown one.
    if (isValidName(session.databaseName)) {
        session.database = openDatabase(databasePath(directory, session.databaseName), false);
    }
    sqlite3* database = session.database.get();
    // The engine does not copy the name that it is given next, so session.user must stay unchanged
    // while the database is open.
    if (!database) return {sqlcode::kUnknownDatabase, session.databaseName};

    // The tables can be named with the user's name before them.
    sqlite3_db_config(database, SQLITE_DBCONFIG_MAINDBNAME, session.user.c_str());
    sqlite3_db_config(database, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(database, SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0, nullptr);
    sqlite3_db_config(database, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    // SQLite enforces foreign keys only on connections that ask for it.
    sqlite3_db_config(database, SQLITE_DBCONFIG_ENABLE_FKEY, 1, nullptr);
    // A misspelt name in double quotes is an error, not a text.
    sqlite3_db_config(database, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_busy_handler(database, waitForLock, &session);
    sqlite3_progress_handler(database, kStepsBetweenChecks, checkForInterrupt, &session);
    sqlite3_set_authorizer(database, authorize, &session);
    return attachCatalog(session);
}

Outcome checkPackage(Session& session, const Request& request) {
    Package wanted = packageOf(request);
    const Package& known = session.package;
    // An empty isolation means that no package is remembered. A match here saves the query on the
    // registry.
    if (!known.isolation.empty() && std::tie(known.creator, known.name, known.token) ==
                                        std::tie(wanted.creator, wanted.name, wanted.token)) {
        return {};
    }
    Query lookup(
        session.registry.get(),
        "SELECT token, isolation FROM packages WHERE (database, creator, name) = (?, ?, ?)",
        {session.databaseName, wanted.creator, wanted.name});
    if (!lookup.next()) {
        if (lookup.outcome().failed()) return lookup.outcome();
        return {sqlcode::kPackageNotFound, wanted.creator + "." + wanted.name};
    }
    if (lookup.text(0) != wanted.token) return {sqlcode::kPackageOutOfDate};
    wanted.isolation = lookup.text(1);
    session.package = wanted;
    return {};
}

Outcome bindPackage(Session& session, const Request& request) {
    Package package = packageOf(request);
    // The remembered package is dropped, so that the next checkPackage reads the new isolation.
    session.package = {};
    // The values follow the order of the table's columns; the last one, the isolation, is the
    // request's text.
    return execute(session.registry.get(), "REPLACE INTO packages VALUES (?, ?, ?, ?, ?, ?, ?)",
                   {session.databaseName, package.creator, package.name, package.token,
                    session.user, std::to_string(kSectionCount), request.areas[area::kText]});
}

Outcome compile(Session& session, std::string_view text, Translation& translation,
                Statement& statement) {
    if (Outcome outcome = translate(text, session.user, translation); outcome.failed()) {
        return outcome;
    }
    const std::string& sql = translation.sql;
    sqlite3_stmt* compiled = nullptr;
    const char* rest = nullptr;
    session.facts = {};
    if (sqlite3_prepare_v2(session.database.get(), sql.data(), sql.size(), &compiled, &rest)) {
        return lastFailure(session.database.get());
    }
    statement.reset(compiled);
    // The engine compiles only the first statement and points `rest` behind it. After "DELETE FROM
    // A; DELETE FROM B" it stands before the second DELETE, so the text is refused; a text with
    // nothing but a comment compiles to null.
    if (!compiled || rest != sql.data() + sql.size()) {
        return {sqlcode::kBadStatement, "the text is not exactly one statement"};
    }
    // The engine does not ask about the table that a foreign key refers to.
    if (session.facts.changesSchema &&
        upperCase(sql).find(upperCase(kBookkeepingTable)) != std::string::npos) {
        return {sqlcode::kNotAllowed, std::string(kBookkeepingTable) + " is the server's own"};
    }
    return {};
}

// Under cursor stability and uncommitted read, each query sees the database as it is when the query
// starts. Under the two stricter levels all queries of a transaction see it as the first one did.
Outcome joinTransaction(Session& session, bool changesData) {
    const std::string& isolation = session.package.isolation;
    // "NC" lets a change commit on its own, and any other level puts it in a transaction. A query
    // needs one only under "RR" or "RS".
    bool needed = changesData ? isolation != "NC" : isolation == "RR" || isolation == "RS";
    if (!needed || !sqlite3_get_autocommit(session.database.get())) return {};
    // The authorizer refuses BEGIN to clients, so the server has to be privileged here.
    Privilege privilege(session);
    return execute(session.database.get(), "BEGIN");
}

bool hasUncommittedChanges(const Session& session) {
    // A transaction that has only read does not count.
    return sqlite3_txn_state(session.database.get(), nullptr) == SQLITE_TXN_WRITE;
}

Outcome runChange(Session& session, const std::function<Outcome()>& change) {
    bool hadChanges = hasUncommittedChanges(session);
    Outcome outcome = joinTransaction(session, true);
    if (!outcome.failed()) outcome = change();
    if (outcome.code == sqlcode::kLocked && session.isInterrupted()) {
        outcome.code = sqlcode::kInterrupted;
    }
    // Some errors, such as a full disk, can make the engine roll back the whole transaction.
    // Changes that were pending before and are not now reveal this; without earlier changes the
    // client gets the original error.
    if (outcome.failed() && hadChanges && !hasUncommittedChanges(session)) {
        outcome.code = sqlcode::kRolledBack;
    }
    return outcome;
}

Outcome endTransaction(Session& session, bool commit) {
    sqlite3* database = session.database.get();
    Privilege privilege(session);
    Outcome outcome;
    if (commit && !sqlite3_get_autocommit(database)) outcome = execute(database, "COMMIT");
    // Clients take a commit that has failed for the end of the transaction.
    if (outcome.failed()) outcome.code = sqlcode::kRolledBack;
    // A failed COMMIT can leave the transaction open, so this serves both that case and a
    // requested rollback. If the ROLLBACK fails too, the cursors are left as they are.
    if (!sqlite3_get_autocommit(database)) {
        if (Outcome undone = execute(database, "ROLLBACK"); undone.failed()) return undone;
    }
    for (auto& [key, section] : session.sections) {
        if (!commit || outcome.failed() || !isHeld(key.second)) closeCursor(section);
    }
    return outcome;
}

Section* findSection(Session& session, const Request& request, uint32_t number) {
    // Without this test the cast would turn 65,537 into section 1.
    if (number > UINT16_MAX) return nullptr;
    auto found = session.sections.find(
        {std::string(request.areas[area::kPackage]), static_cast<uint16_t>(number)});
    return found != session.sections.end() ? &found->second : nullptr;
}

void closeCursor(Section& section) {
    // The reset keeps the compiled statement and its bound values, so the section stays prepared.
    sqlite3_reset(section.statement.get());
    section.open = false;
    section.end = {};
    section.nextRow.clear();
    section.currentRowId.reset();
}
