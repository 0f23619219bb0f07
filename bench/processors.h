// Keeps a benchmark's threads on processors of their own. On a shared machine, where the scheduler
// happened to put them moved a figure by more than the difference that it measures.
#pragma once

#include <pthread.h>
#include <sched.h>

#include <vector>

/// The last `count` processors that the calling thread may run on; none if it may run on fewer.
inline std::vector<int> lastProcessors(size_t count) {
    cpu_set_t allowed;
    std::vector<int> found;
    if (pthread_getaffinity_np(pthread_self(), sizeof allowed, &allowed) != 0) return found;
    for (int processor = CPU_SETSIZE - 1; processor >= 0 && found.size() < count; --processor) {
        if (CPU_ISSET(processor, &allowed)) found.push_back(processor);
    }
    if (found.size() < count) found.clear();
    return found;
}

/// Keeps the calling thread, and the processes that it starts, on `processor`.
inline void runOn(int processor) {
    cpu_set_t only;
    CPU_ZERO(&only);
    CPU_SET(processor, &only);
    pthread_setaffinity_np(pthread_self(), sizeof only, &only);
}

/// Gives the calling thread back the processors that it was allowed when this was made.
class AllowedProcessors {
public:
    AllowedProcessors() { pthread_getaffinity_np(pthread_self(), sizeof allowed_, &allowed_); }
    ~AllowedProcessors() { pthread_setaffinity_np(pthread_self(), sizeof allowed_, &allowed_); }
    AllowedProcessors(const AllowedProcessors&) = delete;
    AllowedProcessors& operator=(const AllowedProcessors&) = delete;

private:
    cpu_set_t allowed_;
};
