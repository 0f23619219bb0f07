// Memory pools: many small allocations that are given back together.
#pragma once

#include <cstddef>
#include <cstring>
#include <type_traits>

/// Every allocation is aligned like a pointer.
inline constexpr size_t kPoolAlignment = alignof(void*);

/// A pool that grows in blocks of `kilobytes`. Returns its handle, 1 to 511, or -1.
int mpCreate(unsigned kilobytes);

/// Memory that is not cleared, or null. After one failure for lack of memory a pool refuses every
/// request until some pool is destroyed. Not to be called before the first mpCreate.
void* mpAlloc(int handle, size_t size);

char* mpStrDup(int handle, const char* text);

/// Frees all of a pool. Returns 0, or -1 for a handle that names none.
int mpDestroy(int handle);

/// A zeroed record in a pool, or null.
template <typename Record>
Record* mpAllocZeroed(int handle) {
    static_assert(std::is_trivially_copyable_v<Record> && alignof(Record) <= kPoolAlignment);
    void* memory = mpAlloc(handle, sizeof(Record));
    return static_cast<Record*>(memory ? memset(memory, 0, sizeof(Record)) : nullptr);
}
