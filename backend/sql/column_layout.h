// Where the columns of a result stand in its lines.
#pragma once

#include <cstdint>

#include "backend/sql/column_types.h"
#include "vek/sqlda.h"

struct clp_colpos {
    uint32_t start;
    uint32_t width;
    uint32_t display;  ///< 0: a character or BLOB column is shown in hexadecimal
};

/// The widest that a long value is shown, in bytes.
inline constexpr uint32_t kMaxShown = 8192;

/// What a hexadecimal value takes beyond its digits: x''.
inline constexpr uint32_t kHexFrame = 3;

inline bool isShownInHex(ValueKind kind, const clp_colpos& position) {
    return position.display == 0 && (kind == ValueKind::character || kind == ValueKind::blob);
}

/// Lays out the columns and stores how many of them fit a line. A null `*layout` is allocated, for
/// an area that has just been described; one that exists is laid out anew and keeps what the
/// description said about bit data. kGoOn, or kStop after a memory failure.
int clp_get_colpos(clp_colpos** layout, const sqlda* area, short* ncols);

/// Releases a layout and its area with the buffers; either may be null.
int releaseColumns(clp_colpos* layout, sqlda* area);
