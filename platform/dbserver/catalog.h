// The catalog tables VODADO.SYSTABLES, SYSCOLUMNS, SYSINDEXES and SYSPLAN. They show the engine's
// own schema as it is, together with what the server notes in one table of each database: who
// created an object and when, and its statistics. A statistic that was never gathered is -1.
//
// The server's queries name the engine's built-in tables with VODADO before them: no client can
// put a table of the same name there.
#pragma once

#include <string_view>

#include "session.h"

inline constexpr std::string_view kCatalogSchema = "VODADO";
inline constexpr std::string_view kBookkeepingTable = "vek_notes";

/// Prepares a new database file.
Outcome createBookkeeping(sqlite3* database);

Outcome attachCatalog(Session& session);

/// Brings the notes in line with the schema, after a statement that changed it.
Outcome noteSchemaChange(Session& session);

/// RUNSTATS: measures a table, its columns and its indexes.
Outcome gatherStatistics(Session& session, std::string_view tableName);
