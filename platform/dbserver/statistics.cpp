// RUNSTATS: counts rows and keys, and reads the pages' figures from the engine's dbstat table.
#include "catalog.h"

namespace {

/// The bytes that the engine stores for the value of the column `$`.
constexpr std::string_view kStoredSize = R"(
    CASE typeof($) WHEN 'null' THEN 0 WHEN 'real' THEN 8
         WHEN 'integer' THEN (length(printf('%x', iif($ < 0, ~$, $))) + 1) / 2
         ELSE length(CAST($ AS BLOB)) END)";

// Only the pattern is searched, so a `$` inside the name itself is kept as it is.
std::string filledIn(std::string_view pattern, const std::string& name) {
    std::string text;
    for (char c : pattern) c == '$' ? text.append(name) : text.append(1, c);
    return text;
}

std::string inMain(const std::string& table) { return "main." + quotedName(table); }

// In dbstat, the path of an overflow page ends in its number within the chain. Counting only those
// that end in +000000 counts a row once, even if it spills over three pages. total gives 0 where
// sum would give NULL.
Outcome measureTable(sqlite3* database, const std::string& table) {
    return execute(database,
                   R"(
        UPDATE main.vek_notes SET
            row_count = (SELECT count(*) FROM )" +
                       inMain(table) + R"(),
            (overflow_rows, used_pages, pages) = (
                SELECT total(path LIKE '%+000000'), total(payload > 0), count(*)
                FROM VODADO.dbstat('main') WHERE name = ?1 AND pagetype <> 'internal')
        WHERE (kind, name) = ('table', ?1))",
                   {table});
}

// The average includes NULLs as 0 bytes. The integer 300 is 12c in hexadecimal, so it counts as (3
// + 1) / 2 = 2 bytes; together with one NULL the average is 1. An empty table gives NULL.
Outcome measureColumn(sqlite3* database, const std::string& table, const std::string& column) {
    return execute(database,
                   "REPLACE INTO main.vek_notes (kind, tbname, name, average_size) "
                   "SELECT 'column', ?, ?, round(avg(" +
                       filledIn(kStoredSize, quotedName(column)) + ")) FROM " + inMain(table),
                   {table, column});
}

/// An index on an expression or on part of the rows is left without statistics.
Outcome measureIndex(sqlite3* database, const std::string& table, const std::string& index,
                     bool hasRowIds) {
    // Both lists name the index's columns with their collations, so that keys are compared as the
    // index does: under NOCASE, 'a' and 'A' are one key. Only `order` has the directions, since
    // DISTINCT takes none.
    std::string key;
    std::string order;
    Query columns(
        database,
        R"(SELECT name, "desc", coll FROM VODADO.pragma_index_xinfo(?, 'main') WHERE key)",
        {index});
    while (columns.next()) {
        std::string name = columns.text(0);
        if (name.empty()) return {};
        std::string column = (key.empty() ? "" : ", ") + quotedName(name) + " COLLATE " +
                             quotedName(columns.text(2));
        key += column;
        order += column + (columns.text(1) == "1" ? " DESC" : "");
    }
    if (columns.outcome().failed()) return columns.outcome();

    // The share of the entries whose row comes directly after that of the entry before.
    std::string inOrder = "NULL";
    // A table without row ids gets NULL. Otherwise the rows are numbered by row id and read in
    // index order, with equal keys in row order. If that gives the places 1, 2, 4, 3, the first
    // counts as following, 2 follows 1, and the other two do not follow, so the result is 50.
    if (hasRowIds) {
        inOrder =
            "(SELECT round(100 * avg(follows)) FROM (SELECT coalesce(vek_place = 1 + "
            "lag(vek_place) OVER (ORDER BY " +
            order +
            ", vek_place), 1) AS follows FROM "
            "(SELECT *, row_number() OVER (ORDER BY _rowid_) AS vek_place FROM " +
            inMain(table) + ")))";
    }
    // For an index, row_count holds the number of distinct keys. The levels are the slashes in a
    // leaf's path: "/" is a root that is itself a leaf, thus one level, and "/000/" makes two.
    return execute(database,
                   R"(
        UPDATE main.vek_notes SET
            row_count = (SELECT count(*) FROM (SELECT DISTINCT )" +
                       key + " FROM " + inMain(table) + R"()),
            in_order = )" +
                       inOrder + R"(,
            (pages, levels) = (
                SELECT count(*), max(length(path) - length(replace(path, '/', '')))
                FROM VODADO.dbstat('main') WHERE name = ?1 AND pagetype = 'leaf')
        WHERE (kind, name) = ('index', ?1))",
                   {index});
}

// Measures the table, then its columns, then its indexes, and stops at the first failure.
Outcome measureAll(sqlite3* database, const std::string& table, bool hasRowIds) {
    Outcome outcome = measureTable(database, table);
    Query columns(database, "SELECT name FROM VODADO.pragma_table_xinfo(?, 'main')", {table});
    while (!outcome.failed() && columns.next()) {
        outcome = measureColumn(database, table, columns.text(0));
    }
    Query indexes(database,
                  "SELECT name FROM VODADO.pragma_index_list(?, 'main') WHERE NOT partial",
                  {table});
    while (!outcome.failed() && indexes.next()) {
        outcome = measureIndex(database, table, indexes.text(0), hasRowIds);
    }
    if (outcome.failed()) return outcome;
    // A query that fails ends its loop just as the last row does, so both outcomes are examined
    // afterwards.
    return columns.outcome().failed() ? columns.outcome() : indexes.outcome();
}

}  // namespace

Outcome gatherStatistics(Session& session, std::string_view tableName) {
    Outcome unknown{sqlcode::kBadStatement, "no such table: " + std::string(tableName)};
    std::optional<TableName> wanted = parseTableName(tableName);
    if (!wanted) return unknown;
    // The table may have been made by another program, and so have no notes yet.
    if (Outcome noted = noteSchemaChange(session); noted.failed()) return noted;

    // Until the function returns, the authorizer lets its statements through.
    Privilege privilege(session);
    sqlite3* database = session.database.get();
    // The lookup ignores case but returns the name as it is stored, which the measuring statements
    // need because they compare it exactly. An empty schema matches any creator. The second column
    // is 1 for a table with row ids.
    Query lookup(database, R"(
        SELECT n.name, NOT t.wr FROM main.vek_notes n, VODADO.pragma_table_list(n.name) t
        WHERE n.kind = 'table' AND n.name = ?1 COLLATE NOCASE AND upper(?2) IN ('', n.creator)
          AND t.schema = USER())",
                 {wanted->name, trimRight(wanted->schema)});
    if (!lookup.next()) return lookup.outcome().failed() ? lookup.outcome() : unknown;
    return measureAll(database, lookup.text(0), lookup.text(1) == "1");
}
