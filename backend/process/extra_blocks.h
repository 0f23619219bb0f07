// The extra blocks that a command may bring. They stay until a reply releases them or their
// conversation ends, so that a command can be sent again without them. A reference in a command
// block is never used as an address: it counts only while it names a block that is still held.
#pragma once

#include "backend/process/state.h"
#include "common/bytes.h"

/// Stores the payload of block `index` and returns 0; for an absent block it stores an empty run
/// with a null address and returns 1.
int clp_linkbpblk(MutableBytes* payload, unsigned short index);

/// Allocates block `index` at its announced size, in place of one kept from an earlier command,
/// and puts its reference into the descriptor. Returns the allocator's result.
int holdBlock(size_t index);

/// Releases the blocks that the command block refers to and clears their references. It stops at
/// the first release that fails.
void releaseCommandBlocks();

/// Releases every block that is still held.
void releaseKeptBlocks();
