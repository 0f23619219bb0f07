// Wall-clock time for the benchmarks.
#pragma once

#include <algorithm>
#include <chrono>

template <typename Work>
double secondsOf(Work work) {
    auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

/// The shortest of several runs, which is the one that the machine's other work disturbed least.
template <typename Work>
double bestSecondsOf(int rounds, Work work) {
    double best = secondsOf(work);
    while (--rounds > 0) best = std::min(best, secondsOf(work));
    return best;
}
