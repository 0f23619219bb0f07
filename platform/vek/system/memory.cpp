// Blocks and pools on the heap, and the table of references.
#include "vek/memory.h"

#include <cstdlib>
#include <map>
#include <unordered_map>
#include <utility>

#include "common/endian.h"

namespace {

/// Precedes every block. The blocks of a pool form a ring through the pool's own header.
struct alignas(max_align_t) BlockHeader {
    MemoryPool* pool;
    size_t size;
    BlockHeader* previous;
    BlockHeader* next;
};

}  // namespace

struct MemoryPool {
    BlockHeader ring;
    size_t room;
};

namespace {

constexpr size_t kLargestBlock = INT32_MAX - sizeof(BlockHeader);

struct References {
    std::map<uintptr_t, sqlo_reference> byAddress;
    std::unordered_map<sqlo_reference, void*> byHandle;
    sqlo_reference last = 0;
};

/// Never destroyed: blocks may be released while the process ends.
References& references() {
    static auto* table = new References;
    return *table;
}

void forgetReferencesInto(const BlockHeader* header) {
    References& table = references();
    auto start = reinterpret_cast<uintptr_t>(header + 1);
    auto entry = table.byAddress.lower_bound(start);
    while (entry != table.byAddress.end() && entry->first <= start + header->size) {
        table.byHandle.erase(entry->second);
        entry = table.byAddress.erase(entry);
    }
}

BlockHeader* headerOf(void* block) { return static_cast<BlockHeader*>(block) - 1; }

void joinPool(BlockHeader* header) {
    MemoryPool* pool = header->pool;
    if (!pool) return;
    header->previous = &pool->ring;
    header->next = pool->ring.next;
    header->previous->next = header->next->previous = header;
    pool->room -= header->size;
}

void leavePool(const BlockHeader* header) {
    if (!header->pool) return;
    header->previous->next = header->next;
    header->next->previous = header->previous;
    header->pool->room += header->size;
}

}  // namespace

int sqlogmblk(sqlo_pool pool, size_t size, unsigned /*flags*/, void** block) {
    *block = nullptr;
    if (pool && size > pool->room) return sqlo::kPoolExhausted;
    if (size > kLargestBlock) return sqlo::kNoMemory;
    auto* header = static_cast<BlockHeader*>(malloc(sizeof(BlockHeader) + size));
    if (!header) return sqlo::kNoMemory;
    *header = {.pool = pool, .size = size};
    joinPool(header);
    *block = header + 1;
    return 0;
}

int sqlofmblk(sqlo_pool /*pool*/, void* block) {
    if (!block) return sqlo::kBadArgument;
    BlockHeader* header = headerOf(block);
    forgetReferencesInto(header);
    leavePool(header);
    free(header);
    return 0;
}

int sqloreallocblk(sqlo_pool /*pool*/, size_t size, void** block) {
    if (!*block) return sqlo::kBadArgument;
    BlockHeader* header = headerOf(*block);
    if (header->pool && size > header->pool->room + header->size) return sqlo::kPoolExhausted;
    if (size > kLargestBlock) return sqlo::kNoMemory;

    forgetReferencesInto(header);
    leavePool(header);
    auto* resized = static_cast<BlockHeader*>(realloc(header, sizeof(BlockHeader) + size));
    if (!resized) {
        joinPool(header);
        return sqlo::kNoMemory;
    }
    resized->size = size;
    joinPool(resized);
    *block = resized + 1;
    return 0;
}

int sqlogmpol(sqlo_pool /*parent*/, int /*kind*/, size_t limit, sqlo_pool* pool) {
    auto* created = static_cast<MemoryPool*>(malloc(sizeof(MemoryPool)));
    *pool = created;
    if (!created) return sqlo::kNoMemory;
    *created = {.ring = {.previous = &created->ring, .next = &created->ring}, .room = limit};
    return 0;
}

int sqlofpol(sqlo_pool pool) {
    if (!pool) return sqlo::kBadArgument;
    for (BlockHeader* header = pool->ring.next; header != &pool->ring;) {
        forgetReferencesInto(header);
        free(std::exchange(header, header->next));
    }
    free(pool);
    return 0;
}

sqlo_reference sqloMakeReference(const void* address) {
    auto number = reinterpret_cast<uintptr_t>(address);
    if (kReferenceAbi || !address) return static_cast<sqlo_reference>(number);

    References& table = references();
    auto [entry, isNew] = table.byAddress.try_emplace(number);
    if (isNew) {
        do {
            ++table.last;
        } while (table.last == 0 || table.byHandle.contains(table.last));
        entry->second = table.last;
        table.byHandle[table.last] = const_cast<void*>(address);
    }
    return entry->second;
}

void* sqloResolveReference(sqlo_reference reference) {
    if (kReferenceAbi) return reinterpret_cast<void*>(uintptr_t{reference});
    auto entry = references().byHandle.find(reference);
    return entry == references().byHandle.end() ? nullptr : entry->second;
}
