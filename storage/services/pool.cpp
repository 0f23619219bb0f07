// The table of pools. Each pool is a list of heap blocks, the one with the most free bytes first.
#include "services/pool.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>

#include "messages/services.h"
#include "services/trace.h"

namespace {

// Hands out memory from malloc blocks and gives it back only a whole pool at a time. mpCreate
// claims an entry in one shared table, mpAlloc adds a block when the first in the list is too
// small and has carve cut the piece, and mpDestroy frees the blocks and the entry. Because the
// list is sorted by free bytes, mpAlloc can decide by its first block alone. A failed malloc marks
// the pool and sets memFull; the next successful mpDestroy clears both.
constexpr int kPoolCount = 512;  // entry 0 is never used
constexpr size_t kKilobyte = 1024;
constexpr tr::Classes kFailures = tr::kGeneral | tr::kMemory;

// Heads a block; the payload follows and is handed out from its front.
struct PoolBuff {
    uint32_t sequence;
    PoolBuff* next;
    size_t capacity;
    // The next piece starts at capacity - free, so these two fields together give the fill
    // position.
    size_t free;
};
static_assert(sizeof(PoolBuff) % kPoolAlignment == 0);

struct MemPool {
    // Also the sequence number of the next buffer, so numbering starts at 0 in each pool.
    uint32_t bufferCount;
    size_t standardPayload;  // 0: the entry is free
    bool failed;             // a buffer could not be added
    PoolBuff* buffers;
};

MemPool* poolsP;
bool memFull;

bool isHandle(int handle) { return handle >= 1 && handle < kPoolCount; }

bool addBuffer(MemPool& pool, size_t request) {
    size_t blockSize = pool.standardPayload + sizeof(PoolBuff);
    if (request > pool.standardPayload) {
        // Rounds up to full kilobytes with room for the header. With a 32-byte header, a request
        // of 2000 gives (2000 + 32 + 1023) / 1024 = 2 kilobytes and a capacity of 2016.
        blockSize = (request + sizeof(PoolBuff) + kKilobyte - 1) / kKilobyte * kKilobyte;
    }
    // Near the top of size_t the sum above wraps to a small block, so such a request must not
    // reach malloc.
    bool sizeWrapped = request > PTRDIFF_MAX;
    auto* buffer = static_cast<PoolBuff*>(sizeWrapped ? nullptr : malloc(blockSize));
    if (buffer == nullptr) {
        trNlsPrintf(kFailures, msg::kPoolBlockNoMemory, blockSize);
        pool.failed = memFull = true;
        return false;
    }
    size_t capacity = blockSize - sizeof(PoolBuff);
    *buffer = {pool.bufferCount++, pool.buffers, capacity, capacity};
    // The front keeps the order: the old first buffer was too small for the request, and this one
    // is not.
    pool.buffers = buffer;
    return true;
}

// Takes `size` bytes from the buffer that fits them most tightly; the first one is known to fit.
void* carve(MemPool& pool, size_t size) {
    // Free bytes fall along the list, so the last buffer that still fits is the tightest.
    PoolBuff** link = &pool.buffers;
    while ((*link)->next && (*link)->next->free >= size) link = &(*link)->next;
    PoolBuff* buffer = *link;
    void* memory = reinterpret_cast<char*>(buffer + 1) + (buffer->capacity - buffer->free);
    // Rounding down keeps the next piece aligned. With 8-byte pointers, 13 bytes out of 992 leave
    // 979, cut to 976, so the next piece starts at offset 16.
    buffer->free = (buffer->free - size) / kPoolAlignment * kPoolAlignment;

    *link = buffer->next;
    while (*link && (*link)->free > buffer->free) link = &(*link)->next;
    // The search began at the old place, since a buffer that lost bytes can only move back.
    buffer->next = *link;
    *link = buffer;
    return memory;
}

void traceStatistics(const MemPool& pool) {
    size_t capacity = 0;
    size_t free = 0;
    trNlsPrintf(tr::kMemory, msg::kPoolBuffersHeading, pool.standardPayload, '-');
    for (const PoolBuff* buffer = pool.buffers; buffer; buffer = buffer->next) {
        trNlsPrintf(tr::kMemory, msg::kPoolBuffer, buffer->sequence, buffer->capacity,
                    buffer->free);
        capacity += buffer->capacity;
        free += buffer->free;
    }
    size_t held = capacity + pool.bufferCount * sizeof(PoolBuff);
    trNlsPrintf(tr::kMemory, msg::kPoolTotals, held, capacity, free, capacity - free);
}

}  // namespace

int mpCreate(unsigned kilobytes) {
    if (poolsP == nullptr) poolsP = static_cast<MemPool*>(calloc(kPoolCount, sizeof(MemPool)));
    if (poolsP == nullptr) {
        trNlsLogPrintf(tr::kMemory, msg::kPoolTableNoMemory);
        return -1;
    }
    for (int handle = 1; handle < kPoolCount; ++handle) {
        MemPool& pool = poolsP[handle];
        if (pool.standardPayload != 0) continue;
        // Fields not named become zero or null, which wipes what an earlier pool left. The first
        // block comes with the first mpAlloc.
        pool = {.standardPayload = kKilobyte * std::max(kilobytes, 1U) - sizeof(PoolBuff)};
        trNlsPrintf(tr::kMemory, msg::kPoolCreated, handle, pool.standardPayload);
        return handle;
    }
    trNlsPrintf(kFailures, msg::kPoolTableFull, kPoolCount);
    return -1;
}

void* mpAlloc(int handle, size_t size) {
    assert(poolsP != NULL);  // NOLINT(modernize-use-nullptr): the text is what a failure shows
    // A failed pool refuses without a message, even a request that its buffers could still serve.
    if (isHandle(handle) && poolsP[handle].failed) return nullptr;
    if (size == 0) {
        trNlsPrintf(kFailures, msg::kPoolEmptyRequest, handle);
        return nullptr;
    }
    if (!isHandle(handle) || poolsP[handle].standardPayload == 0) {
        trNlsPrintf(kFailures, msg::kPoolUnknown);
        return nullptr;
    }
    MemPool& pool = poolsP[handle];
    bool fits = pool.buffers && pool.buffers->free >= size;
    if (!fits && !addBuffer(pool, size)) {
        trNlsPrintf(kFailures, msg::kPoolCannotGrow, handle, size);
        return nullptr;
    }
    trNlsPrintf(tr::kMemory, msg::kPoolAllocated, size, handle);
    return carve(pool, size);
}

char* mpStrDup(int handle, const char* text) {
    size_t size = strlen(text) + 1;
    void* copy = mpAlloc(handle, size);
    if (copy == nullptr) {
        trNlsPrintf(kFailures, msg::kPoolTextNotCopied, text, handle);
        return nullptr;
    }
    return static_cast<char*>(memcpy(copy, text, size));
}

int mpDestroy(int handle) {
    if (poolsP == nullptr || !isHandle(handle)) return -1;
    MemPool& pool = poolsP[handle];
    if (pool.standardPayload == 0) {
        trNlsPrintf(kFailures, msg::kPoolNotInUse, handle);
        return -1;
    }
    if (tracing(tr::kMemory)) {
        trNlsPrintf(tr::kMemory, msg::kPoolDestroyed, handle, ' ');
        traceStatistics(pool);
    }
    while (PoolBuff* buffer = pool.buffers) {
        // The link must be read before free makes the buffer invalid.
        pool.buffers = buffer->next;
        free(buffer);
    }
    pool.standardPayload = 0;

    // Memory has come back, so the pools that ran out may try again.
    if (memFull) {
        for (MemPool& other : std::span(poolsP, kPoolCount)) other.failed = false;
        memFull = false;
    }
    return 0;
}
