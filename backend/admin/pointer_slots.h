// The pointer slots of parameter blocks. They arrive holding the front end's addresses, so a
// handler sets them when it prepares a command. A command that is sent again brings them back as
// they were set; any other value is cleared, so that the library never follows an address from
// outside.
#pragma once

#include <cstdint>

#include "common/endian.h"
#include "vek/admin_lists.h"

/// Lets a slot refer to the payload of extra block `index`, or to a part of the parameter block:
/// anew when `set`, else only if it does already.
void pointAtBlock(be32& slot, unsigned short index, bool set);
void pointAtArea(be32& slot, const void* area, bool set = true);

/// The same for the entries of a media list, which by its type are in the block (`inBlock`), in the
/// parameter block, or absent.
void pointAtMedia(MediaList& list, bool inBlock, unsigned short index, const void* inlineEntries,
                  bool set);

using ColumnNames = char[kMaxListedColumns][19];

/// Points a column list at its names, or at `table` (unless that is null), as its method demands.
/// False when the count or a name leads outside its area.
[[nodiscard]] bool pointAtColumns(ColumnList& list, const ColumnNames& names, const void* table);
