// Each catalog table is a virtual table whose rows come from a query that is run when it is read.
#include "catalog.h"

namespace {

/// The objects that the catalog shows, with the notes about each.
constexpr std::string_view kObjects = R"(
    WITH visible(kind, tbname, name) AS (
        SELECT type, tbl_name, name FROM main.sqlite_schema
        WHERE type IN ('table', 'view', 'index')
          AND tbl_name NOT LIKE 'sqlite\_%' ESCAPE '\' AND tbl_name <> 'vek_notes'),
    objects AS (
        SELECT *, coalesce(creator, USER()) AS owner
        FROM visible LEFT JOIN main.vek_notes USING (kind, tbname, name))
)";

struct CatalogTable {
    std::string_view name;
    std::string_view columns;
    std::string_view rows;
    bool inRegistry;  ///< the query is for the registry, and takes the database's name
};

// Names have no declared length, so that a result is as wide as its longest one.
constexpr CatalogTable kTables[] = {
    {"SYSTABLES",
     "NAME TEXT, CREATOR CHAR(8) COLLATE RTRIM, TYPE CHAR(1), CTIME TIMESTAMP, CARD INTEGER, "
     "OVERFLOW INTEGER, NPAGES INTEGER, FPAGES INTEGER",
     R"(SELECT upper(name), owner, iif(kind = 'table', 'T', 'V'), created, coalesce(row_count, -1),
               coalesce(overflow_rows, -1), coalesce(used_pages, -1), coalesce(pages, -1)
        FROM objects WHERE kind <> 'index'
        UNION ALL SELECT name, 'VODADO', 'V', NULL, -1, -1, -1, -1 FROM VODADO.sqlite_schema)"},
    {"SYSCOLUMNS",
     "NAME TEXT, TBNAME TEXT, TBCREATOR CHAR(8) COLLATE RTRIM, COLNO SMALLINT, COLTYPE TEXT, "
     "NULLS CHAR(1), LONGLENGTH INTEGER, AVGCOLLEN INTEGER, NQUANTILES SMALLINT, "
     "NMOSTFREQ SMALLINT",
     R"(SELECT upper(c.name), upper(t.name), t.owner, c.cid, upper(c.type),
               iif(c."notnull", 'N', 'Y'), 0, coalesce(n.average_size, -1), -1, -1
        FROM (SELECT * FROM objects WHERE kind = 'table') t
        JOIN VODADO.pragma_table_xinfo(t.name, 'main') c
        LEFT JOIN main.vek_notes n ON (n.kind, n.tbname, n.name) = ('column', t.name, c.name))"},
    {"SYSINDEXES",
     "NAME TEXT, CREATOR CHAR(8) COLLATE RTRIM, TBNAME TEXT, TBCREATOR CHAR(8) COLLATE RTRIM, "
     "COLNAMES TEXT, COLCOUNT SMALLINT, NLEAF INTEGER, NLEVELS SMALLINT, CLUSTERRATIO SMALLINT, "
     "FULLKEYCARD INTEGER, CLUSTERFACTOR DOUBLE",
     R"(SELECT upper(replace(i.name, 'sqlite_autoindex_', 'KEY_')), i.owner, upper(t.name), t.owner,
               (SELECT group_concat(iif("desc", '-', '+') || upper(name), '')
                FROM VODADO.pragma_index_xinfo(i.name, 'main') WHERE key),
               (SELECT count(name) FROM VODADO.pragma_index_info(i.name, 'main')),
               coalesce(i.pages, -1), coalesce(i.levels, -1), coalesce(i.in_order, -1),
               coalesce(i.row_count, -1), -1.0
        FROM objects i JOIN objects t ON t.kind = 'table' AND t.name = i.tbname COLLATE NOCASE
        WHERE i.kind = 'index')"},
    {"SYSPLAN",
     "NAME CHAR(8) COLLATE RTRIM, CREATOR CHAR(8) COLLATE RTRIM, BOUNDBY CHAR(8) COLLATE RTRIM, "
     "TOTALSECT SMALLINT, VALID CHAR(1), FORMAT CHAR(1), ISOLATION CHAR(2), BLOCK CHAR(1)",
     R"(SELECT name, creator, bound_by, sections, 'Y', NULL, isolation, 'Y'
        FROM packages WHERE database = ?)",
     true},
};

struct VirtualTable : sqlite3_vtab {
    Session* session;
    const CatalogTable* table;
};

/// A join scans a table many times, so its rows are read once and kept.
struct Scan : sqlite3_vtab_cursor {
    std::vector<std::vector<std::unique_ptr<sqlite3_value, EngineRelease>>> rows;
    size_t position;
};

Scan& scanOf(sqlite3_vtab_cursor* cursor) { return *static_cast<Scan*>(cursor); }

int connectTable(sqlite3* database, void* context, int /*count*/, const char* const* arguments,
                 sqlite3_vtab** result, char** /*error*/) {
    constexpr size_t kTableNameArgument = 2;
    auto* session = static_cast<Session*>(context);
    Privilege privilege(*session);
    for (const CatalogTable& table : kTables) {
        if (table.name != arguments[kTableNameArgument]) continue;
        std::string declaration = "CREATE TABLE t (" + std::string(table.columns) + ")";
        int declared = sqlite3_declare_vtab(database, declaration.c_str());
        if (declared == SQLITE_OK) *result = new VirtualTable{{}, session, &table};
        return declared;
    }
    return SQLITE_ERROR;
}

int releaseTable(sqlite3_vtab* table) {
    delete static_cast<VirtualTable*>(table);
    return SQLITE_OK;
}

int openScan(sqlite3_vtab* base, sqlite3_vtab_cursor** result) {
    Session& session = *static_cast<VirtualTable*>(base)->session;
    const CatalogTable& table = *static_cast<VirtualTable*>(base)->table;
    Privilege privilege(session);
    Query query = table.inRegistry
                      ? Query(session.registry.get(), table.rows, {session.databaseName})
                      : Query(session.database.get(), std::string(kObjects).append(table.rows));
    auto scan = std::make_unique<Scan>();
    while (query.next()) {
        auto& row = scan->rows.emplace_back();
        for (int i = 0; i < sqlite3_column_count(query.statement()); ++i) {
            row.emplace_back(sqlite3_value_dup(sqlite3_column_value(query.statement(), i)));
        }
    }
    if (query.outcome().failed()) {
        base->zErrMsg = sqlite3_mprintf("%s", query.outcome().token.c_str());
        return query.outcome().code == sqlcode::kInterrupted ? SQLITE_INTERRUPT : SQLITE_ERROR;
    }
    *result = scan.release();
    return SQLITE_OK;
}

constexpr sqlite3_module kModule = {
    .xCreate = connectTable,
    .xConnect = connectTable,
    .xBestIndex = [](sqlite3_vtab*, sqlite3_index_info*) { return SQLITE_OK; },
    .xDisconnect = releaseTable,
    .xDestroy = releaseTable,
    .xOpen = openScan,
    .xClose =
        [](sqlite3_vtab_cursor* cursor) {
            delete &scanOf(cursor);
            return SQLITE_OK;
        },
    .xFilter =
        [](sqlite3_vtab_cursor* cursor, int, const char*, int, sqlite3_value**) {
            scanOf(cursor).position = 0;
            return SQLITE_OK;
        },
    .xNext =
        [](sqlite3_vtab_cursor* cursor) {
            ++scanOf(cursor).position;
            return SQLITE_OK;
        },
    .xEof = [](sqlite3_vtab_cursor* cursor) -> int {
        return scanOf(cursor).position >= scanOf(cursor).rows.size();
    },
    .xColumn =
        [](sqlite3_vtab_cursor* cursor, sqlite3_context* result, int column) {
            sqlite3_result_value(result,
                                 scanOf(cursor).rows[scanOf(cursor).position][column].get());
            return SQLITE_OK;
        },
    .xRowid =
        [](sqlite3_vtab_cursor* cursor, sqlite3_int64* id) {
            *id = static_cast<sqlite3_int64>(scanOf(cursor).position);
            return SQLITE_OK;
        },
};

void userFunction(sqlite3_context* call, int /*count*/, sqlite3_value** /*arguments*/) {
    const auto* session = static_cast<Session*>(sqlite3_user_data(call));
    sqlite3_result_text(call, session->user.c_str(), -1, SQLITE_STATIC);
}

/// TABLE_NAME(name, schema) and TABLE_SCHEMA(name, schema) give the two parts of the name of the
/// table that is meant. The schema may be empty.
template <int kPart>
void namePartFunction(sqlite3_context* call, int /*count*/, sqlite3_value** arguments) {
    auto& session = *static_cast<Session*>(sqlite3_user_data(call));
    std::string name(trimRight(textOf(arguments[0])));
    Privilege privilege(session);
    Query table(session.database.get(), std::string(kObjects) + R"(
        SELECT upper(name), owner FROM objects
        WHERE kind = 'table' AND name = ? COLLATE NOCASE AND upper(?) IN ('', owner))",
                {name, trimRight(textOf(arguments[1]))});
    if (table.next()) {
        return sqlite3_result_text(call, table.text(kPart).c_str(), -1, SQLITE_TRANSIENT);
    }
    std::string problem =
        table.outcome().failed() ? table.outcome().token : "no such table: " + name;
    sqlite3_result_error(call, problem.c_str(), -1);
}

}  // namespace

Outcome createBookkeeping(sqlite3* database) {
    Outcome outcome = execute(database, R"(
        CREATE TABLE vek_notes (
            kind TEXT, tbname TEXT, name TEXT, creator TEXT, created TEXT, row_count INTEGER,
            overflow_rows INTEGER, used_pages INTEGER, pages INTEGER, levels INTEGER,
            in_order INTEGER, average_size INTEGER, PRIMARY KEY (kind, tbname, name)))");
    // With a write-ahead log, an open cursor keeps no other connection from committing.
    return outcome.failed() ? outcome : execute(database, "PRAGMA journal_mode = WAL");
}

Outcome attachCatalog(Session& session) {
    sqlite3* database = session.database.get();
    auto define = [&](const char* name, int arguments, int use, decltype(userFunction)* function) {
        sqlite3_create_function(database, name, arguments, SQLITE_UTF8 | use, &session, function,
                                nullptr, nullptr);
    };
    constexpr int kOncePerStatement = SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY;
    define("USER", 0, SQLITE_INNOCUOUS, userFunction);
    define("TABLE_NAME", 2, kOncePerStatement, namePartFunction<0>);
    define("TABLE_SCHEMA", 2, kOncePerStatement, namePartFunction<1>);
    sqlite3_create_module(database, "vek_catalog", &kModule, &session);

    Privilege privilege(session);
    Outcome outcome = execute(database, "ATTACH ':memory:' AS VODADO");
    for (const CatalogTable& table : kTables) {
        if (outcome.failed()) break;
        outcome = execute(database, "CREATE VIRTUAL TABLE VODADO." + std::string(table.name) +
                                        " USING vek_catalog");
    }
    return outcome;
}

Outcome noteSchemaChange(Session& session) {
    Privilege privilege(session);
    sqlite3* database = session.database.get();
    Outcome outcome = execute(database, std::string(kObjects) + R"(
        DELETE FROM main.vek_notes
        WHERE (iif(kind = 'column', 'table', kind), tbname, iif(kind = 'column', tbname, name))
              NOT IN visible)");
    if (outcome.failed()) return outcome;
    return execute(database, std::string(kObjects) + R"(
        INSERT OR IGNORE INTO main.vek_notes (kind, tbname, name, creator, created)
        SELECT *, USER(), strftime('%Y-%m-%d %H:%M:%f000', 'now', 'localtime') FROM visible)");
}
