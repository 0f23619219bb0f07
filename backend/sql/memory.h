// A statement that cannot get or give back its memory stops the back end.
#pragma once

#include "backend/process/state.h"
#include "backend/process/trace.h"
#include "vek/memory.h"

/// Allocates a block for `pointer`; kGoOn, or kStop with the failure traced.
template <typename T>
int allocateBlock(const TracePoint& trace, size_t size, T*& pointer) {
    constexpr uint8_t kAllocationFailed = 2;
    int result = sqloAllocate(nullptr, size, 0, pointer);
    if (result == 0) return kGoOn;
    trace.error(kAllocationFailed, result);
    return stopBackEnd();
}

/// Releases a block, which may be null; kGoOn, or kStop with the failure traced.
inline int releaseBlock(const TracePoint& trace, void* block) {
    constexpr uint8_t kReleaseFailed = 4;
    int result = block != nullptr ? sqlofmblk(nullptr, block) : 0;
    if (result == 0) return kGoOn;
    trace.error(kReleaseFailed, result);
    return stopBackEnd();
}
