// Keeps a benchmark's threads and processes on processors of their own. On a shared machine, where
// the scheduler happened to put them moved a figure by more than the difference that it measures.
#pragma once

#include <pthread.h>
#include <sched.h>

#include <vector>

/// The last `count` processors that the thread that makes it may run on; with fewer, it pins
/// nothing. When it goes, that thread may run where it could before.
class OwnProcessors {
public:
    explicit OwnProcessors(size_t count) {
        pthread_getaffinity_np(pthread_self(), sizeof allowed_, &allowed_);
        for (int processor = CPU_SETSIZE - 1; processor >= 0 && chosen_.size() < count;
             --processor) {
            if (CPU_ISSET(processor, &allowed_)) chosen_.push_back(processor);
        }
        if (chosen_.size() < count) chosen_.clear();
    }
    ~OwnProcessors() { pthread_setaffinity_np(pthread_self(), sizeof allowed_, &allowed_); }
    OwnProcessors(const OwnProcessors&) = delete;
    OwnProcessors& operator=(const OwnProcessors&) = delete;

    /// Keeps the calling thread, and the processes that it starts from now on, on the `which`th.
    void runOn(size_t which) const {
        if (chosen_.empty()) return;
        cpu_set_t only;
        CPU_ZERO(&only);
        CPU_SET(chosen_.at(which), &only);
        pthread_setaffinity_np(pthread_self(), sizeof only, &only);
    }

private:
    cpu_set_t allowed_;
    std::vector<int> chosen_;
};
