// The types of a query's columns. A column that is declared with one of the clients' types has that
// type. The engine knows none for an expression or for a text without a length, so the type of such
// a column follows from the values in the query's first rows.
#pragma once

#include <vector>

#include "wire.h"

/// Describes the first `count` columns. The statement may be run for this, and is then reset.
/// A query that `opensLater` may find values where there are none now.
Outcome describeColumns(sqlite3_stmt* query, int count, uint32_t codePage, bool opensLater,
                        std::vector<Column>& columns);
