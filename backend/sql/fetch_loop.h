// Fetching the rows of an open cursor and printing them as a table.
#pragma once

#include <cstdint>

#include "backend/sql/column_layout.h"

/// Sends the heading, `all` rows or at most `maxFetches`, their count and the closing line. An
/// interrupt ends the rows early. The outcome is in the command's SQLCA; after an error, or a
/// warning with the last row, no count is sent. Returns the result of sending.
int clp_fetch_rows(bool all, uint32_t maxFetches, uint16_t section, const clp_colpos* layout,
                   short ncols, sqlda* area);
