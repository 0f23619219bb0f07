// Wall-clock time for the benchmarks, and how their figures are summed up.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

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

/// Rounds of a figure that is compared with its baseline, each round measuring both in turn.
inline constexpr int kRatioRounds = 7;

/// The middle one of the rounds' figures, which a round that other work disturbed does not move.
inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

inline int missedGoals = 0;

/// "met" or "MISSED", counting the misses for closingLine().
inline const char* verdict(bool met) {
    if (!met) ++missedGoals;
    return met ? "met" : "MISSED";
}

/// The goal of a figure that should reach at least `goal`, and whether it does.
inline void printGoal(double figure, double goal) {
    std::printf("; goal %.2f: %s\n", goal, verdict(figure >= goal));
}

/// A missed goal is a finding, not a failure: the benchmark still ends well.
inline int closingLine() {
    if (missedGoals > 0) std::printf("%d figure(s) missed the goal.\n", missedGoals);
    return 0;
}
