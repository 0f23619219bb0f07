#include "support/vek_memory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "vek/memory.h"

VekMemory vekMemory;

int sqlogmblk(sqlo_pool pool, size_t size, unsigned, void** block) {
    *block = nullptr;
    if (++vekMemory.allocations == vekMemory.failAllocation) return vekMemory.failure;
    *block = memset(malloc(size), 0xA5, size);
    vekMemory.live[*block] = size;
    vekMemory.poolOf[*block] = pool;
    return 0;
}

int sqlofmblk(sqlo_pool, void* block) {
    if (++vekMemory.releases == vekMemory.failRelease) return vekMemory.failure;
    auto entry = vekMemory.live.extract(block);
    if (!entry) {
        ADD_FAILURE() << "released what is not a block: " << block;
        return sqlo::kBadArgument;
    }
    vekMemory.poolOf.erase(block);
    vekMemory.released.append(static_cast<const char*>(block), entry.mapped());
    free(block);
    return 0;
}

// A pool is only a name here, which no allocation is charged to.
int sqlogmpol(sqlo_pool, int kind, size_t limit, sqlo_pool* pool) {
    *pool = static_cast<sqlo_pool>(malloc(1));
    vekMemory.pools[*pool] = {kind, limit};
    return 0;
}

int sqlofpol(sqlo_pool pool) {
    if (vekMemory.pools.erase(pool) == 0) {
        ADD_FAILURE() << "destroyed what is not a pool: " << pool;
        return sqlo::kBadArgument;
    }
    free(pool);
    return 0;
}

int sweepAllocations(const std::function<void()>& road) {
    for (int failing = 1;; ++failing) {
        SCOPED_TRACE("allocation " + std::to_string(failing) + " fails");
        vekMemory = {.failAllocation = failing};
        road();
        EXPECT_EQ(vekMemory.live.size(), 0u);
        if (!allocationFailed()) return failing - 1;
    }
}
