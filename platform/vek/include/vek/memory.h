// Memory blocks, pools with a limit, and the 32-bit references that stand for addresses in images.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vek/results.h"

/// A pool; null is the process's default pool, which has no limit.
using sqlo_pool = struct MemoryPool*;

/// An address as a parameter area holds it; 0 is null.
using sqlo_reference = uint32_t;

extern "C" {

/// Allocates an uninitialised block and stores its address; on failure it stores null and returns
/// kNoMemory or kPoolExhausted. The flags have no effect here.
int sqlogmblk(sqlo_pool pool, size_t size, unsigned flags, void** block);

/// Releases a block. A block knows its own pool, so any pool may be named. Null is kBadArgument.
int sqlofmblk(sqlo_pool pool, void* block);

/// Resizes a block, which may move. On failure the block stays as it was.
int sqloreallocblk(sqlo_pool pool, size_t size, void** block);

/// Creates a pool whose blocks may total `limit` bytes. The kind has no effect here.
int sqlogmpol(sqlo_pool parent, int kind, size_t limit, sqlo_pool* pool);

/// Destroys a pool together with the blocks that it still holds.
int sqlofpol(sqlo_pool pool);

/// The reference to an address: the address itself on the reference ABI, a handle elsewhere. The
/// same address gives the same reference until the block that holds it is released.
sqlo_reference sqloMakeReference(const void* address);

/// The address of a reference. Where references are handles, one that is not current gives null.
void* sqloResolveReference(sqlo_reference reference);

}  // extern "C"

/// sqlogmblk for a typed pointer: `sqloAllocate(nullptr, sizeof *block, 0, block)`. A pointer
/// inside a packed record cannot be passed by reference: allocate into a local and assign it.
template <typename T>
int sqloAllocate(sqlo_pool pool, size_t size, unsigned flags, T*& block) {
    void* address = nullptr;
    int result = sqlogmblk(pool, size, flags, &address);
    block = static_cast<T*>(address);
    return result;
}
