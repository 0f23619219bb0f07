// A test of what happens first in a process runs in a new process of its own, even when the
// program runs all its tests in one.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/files.h"
#include "support/process.h"

/// True in a new process of this program that runs only the current test. Elsewhere it runs that
/// process, takes on its failures and gives false, so that a test begins with
///     if (!inNewProcess()) return;
inline bool inNewProcess() {
    constexpr char kMark[] = "TEST_RUNS_ALONE";
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "." + test->name();
    const char* running = getenv(kMark);
    if (running && name == running) return true;

    ScopedEnv mark(kMark, name);
    Outcome outcome = run(thisProgram({"--gtest_filter=" + name, "--gtest_brief=0"}));
    EXPECT_EQ(outcome.status, 0) << outcome.out << outcome.err;
    EXPECT_TRUE(contains(outcome.out, "[       OK ] " + name)) << outcome.out;
    return false;
}
