// A double of libvek's block allocator that counts blocks and fails on request, and notes the pools
// that blocks are asked of. Linking the target vek_memory_double puts it in place, also for the
// drivers that the test program loads.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>

#include "vek/memory.h"
#include "vek/results.h"

struct VekMemory {
    std::map<void*, size_t> live;       ///< the size of each block that has not been released
    std::map<void*, sqlo_pool> poolOf;  ///< the pool that each live block was asked of
    /// The kind and the limit of each pool that has not been destroyed. Destroying a pool leaves
    /// the blocks asked of it live, for the test to account for one by one.
    std::map<sqlo_pool, std::pair<int, size_t>> pools;
    int allocations = 0;
    int releases = 0;

    int failAllocation = 0;  ///< which call fails, counted from 1
    int failRelease = 0;
    int failure = sqlo::kNoMemory;

    std::string released;  ///< what the released blocks held at their end
};
extern VekMemory vekMemory;

/// Runs `road` with its first allocation failing, then its second, and so on, until a run needs no
/// more. `road` can ask allocationFailed(). Gives the number of runs that met a failure.
int sweepAllocations(const std::function<void()>& road);

inline bool allocationFailed() {
    return vekMemory.failAllocation > 0 && vekMemory.allocations >= vekMemory.failAllocation;
}
