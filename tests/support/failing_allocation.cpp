// The linker sends the program's allocations through these wrappers.
#include "support/failing_allocation.h"

#include <cstddef>

namespace {

// 0 means that no failure is pending. Each thread has its own count, so only allocations of the
// thread that made the FailingAllocation are counted.
thread_local int countdown;

// With 2, the first call lowers the count to 1 and succeeds, the second reaches 0 and fails. At 0
// the first test stops the countdown, so later calls succeed again.
bool failsNow() { return countdown > 0 && --countdown == 0; }

}  // namespace

FailingAllocation::FailingAllocation(int nth) { countdown = nth; }
FailingAllocation::~FailingAllocation() { countdown = 0; }
// With nth 3 and only two allocations the count stays at 1 and this gives false, which tells a
// sweep that it is past the last allocation.
bool FailingAllocation::happened() const { return countdown == 0; }

// NOLINTBEGIN(bugprone-reserved-identifier): the linker dictates these names.
extern "C" {
void* __real_malloc(size_t size);
void* __real_calloc(size_t count, size_t size);
void* __real_realloc(void* block, size_t size);
char* __real_strdup(const char* text);

char* __wrap_strdup(const char* text) { return failsNow() ? nullptr : __real_strdup(text); }
void* __wrap_malloc(size_t size) { return failsNow() ? nullptr : __real_malloc(size); }

void* __wrap_calloc(size_t count, size_t size) {
    return failsNow() ? nullptr : __real_calloc(count, size);
}

void* __wrap_realloc(void* block, size_t size) {
    return failsNow() ? nullptr : __real_realloc(block, size);
}
}
// NOLINTEND(bugprone-reserved-identifier)
