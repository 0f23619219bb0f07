// The lines of a result table. Each routine sends its lines and returns the result of sending.
#pragma once

#include <cstdint>

#include "backend/sql/column_layout.h"
#include "common/text.h"

/// The column names, and dashes under them.
int clp_print_colnames(const clp_colpos* layout, const sqlda* area, short ncols);

/// The row that stands in the area's buffers.
int clp_print_fetch_row(const clp_colpos* layout, const sqlda* area, short ncols);

/// Appends `data` as x'4142', filled up to `width` with blanks.
void clp_format_hexcol(TextWriter& line, uint32_t width, Bytes data);
