// Descriptor areas: preparing a statement into one that is just large enough, and the buffers that
// its rows are fetched into. The routines return kGoOn, or kStop after a memory failure; the
// outcome of a statement is in its SQLCA.
#pragma once

#include <cstdint>
#include <span>

#include "vek/sqlca.h"
#include "vek/sqlda.h"

struct clp_colpos;

/// Allocates an area of `entries` entries, or releases one (if any) and clears the pointer.
int clp_sqlda(bool allocate, int entries, sqlda** area);
int clp_sqlda_setup(int entries, sqlda* area);

/// Prepares `text` into a fresh area, which the caller releases with clp_free_sqlda_row whatever
/// the outcome. With `rows` the columns get their buffers. Unless `layout` is null, the columns
/// are adjusted for printing and laid out.
int clp_prep_sqlda(bool rows, uint16_t section, const char* text, int isolation, sqlda** area,
                   clp_colpos** layout, short* ncols, sqlca* ca);

/// The size of a column's buffer. A column of unknown type puts its error into `ca` instead.
void clp_get_sqldata_size(const sqlda* area, int column, unsigned* size, sqlca* ca);

/// Gives every column its buffer and, when it is nullable, its indicator.
int clp_get_sqlda_row(sqlda* area, sqlca* ca);

/// Releases the buffers and then the area, which may be null.
int clp_free_sqlda_row(sqlda* area);

/// Switches a column between its large-object type and the matching file-reference type.
int clp_lob_setup(int index, sqlda* area);

/// The columns that the area has entries for.
std::span<const sqlvar> columnsOf(const sqlda& area);
std::span<sqlvar> columnsOf(sqlda& area);

/// A column's second entry; null unless the area is doubled.
const SecondarySqlvar* secondaryOf(const sqlda& area, int column);
SecondarySqlvar* secondaryOf(sqlda& area, int column);
