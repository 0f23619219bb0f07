// Records on the heap, for a library that reports a lack of memory instead of throwing.
#pragma once

#include <cstdlib>
#include <type_traits>

/// A record with its default values, or null.
template <typename Record>
Record* allocate() {
    static_assert(std::is_trivially_copyable_v<Record>);
    auto* record = static_cast<Record*>(malloc(sizeof(Record)));
    if (record) *record = {};
    return record;
}

/// Frees a block, if there is one, and forgets it.
template <typename Block>
void release(Block*& block) {
    free(block);
    block = nullptr;
}
