// The whole runs of the test programs: what a failing program leaves to be seen.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/files.h"
#include "support/process.h"

namespace {

std::string again(const TempDir& build) {
    return " (again: scripts/test whole " +
           std::filesystem::path(build.path()).filename().string() + " 42)\n";
}

/// What the run prints below a headline, up to its next line of its own.
std::string below(const std::string& out, const std::string& headline) {
    size_t start = out.find(headline);
    if (start == std::string::npos) return "(no " + headline + ")";
    start += headline.size();
    return out.substr(start, out.find("whole: ", start) - start);
}

TEST(WholeRun, AFailingProgramShowsItsOutputAndItsExitCode) {
    TempDir build;
    std::filesystem::create_directories(build.path("tests/bin"));
    for (const auto& [name, script] : {
             std::pair{"tests/bin/passing_test", "#!/bin/sh\nexit 0\n"},
             std::pair{"tests/bin/failing_test", "#!/bin/sh\necho broken by $1\nexit 3\n"},
         }) {
        ASSERT_EQ(chmod(build.write(name, script).c_str(), 0755), 0);
    }

    Outcome outcome = run({"bash", sourcePath("scripts/run_whole"), build.path(), "42"});
    EXPECT_NE(outcome.status, 0);
    EXPECT_EQ(outcome.out, "whole: failing_test FAILED with exit code 3, seed 42" + again(build) +
                               "broken by --gtest_shuffle\n"
                               "whole: passing_test passed, seed 42\n"
                               "whole: 1 passed, 1 failed\n");
    EXPECT_EQ(outcome.err, "");
}

// The programs are real test programs, so that what is read is GoogleTest's own output.
TEST(WholeRun, AFailingProgramNamesTheTestThatItDidNotFinishAndHidesThoseThatPassed) {
    TempDir build;
    std::filesystem::create_directories(build.path("tests/bin"));
    Command subject = thisProgram();  // through the emulator where this preset needs one
    subject.back() = buildPath("tests/bin/subject_program");
    for (const auto& [name, filter] : {
             std::pair{"tests/bin/killed_test", "Quiet.*:Ends.ByASignal"},
             std::pair{"tests/bin/exiting_test", "Quiet.*:Ends.ByAnExit"},
             std::pair{"tests/bin/failing_test", "Quiet.*:Values/*"},
             std::pair{"tests/bin/killed_showing_test", "Quiet.*:Shows.AnotherLogAndIsKilled"},
             std::pair{"tests/bin/failing_showing_test", "Quiet.*:Shows.AnotherLogAndFails"},
         }) {
        std::string script = "#!/bin/sh\nGTEST_FILTER='" + std::string(filter) + "' exec";
        for (const std::string& word : subject) script += " '" + word + "'";
        // In the order of the source, the test that passes comes first, and the one with a
        // parameter last.
        ASSERT_EQ(chmod(build.write(name, script + " \"$@\" --gtest_shuffle=0\n").c_str(), 0755),
                  0);
    }

    Outcome outcome = run({"bash", sourcePath("scripts/run_whole"), build.path(), "42"});
    EXPECT_NE(outcome.status, 0);
    std::string killed = below(
        outcome.out,
        "whole: killed_test FAILED with exit code 137 in Ends.ByASignal, seed 42" + again(build));
    std::string exiting = below(outcome.out,
                                "whole: exiting_test FAILED with exit code 0 before its tests had "
                                "ended in Ends.ByAnExit, seed 42" +
                                    again(build));
    std::string failing =
        below(outcome.out, "whole: failing_test FAILED with exit code 1, seed 42" + again(build));
    // The lines of another program's log that a test shows are its own, whatever they look like.
    std::string killedShowing = below(
        outcome.out,
        "whole: killed_showing_test FAILED with exit code 137 in Shows.AnotherLogAndIsKilled, "
        "seed 42" +
            again(build));
    std::string failingShowing = below(
        outcome.out, "whole: failing_showing_test FAILED with exit code 1, seed 42" + again(build));
    EXPECT_TRUE(contains(killed, "\n[ RUN      ] Ends.ByASignal\nabout to be killed\n")) << killed;
    EXPECT_TRUE(contains(exiting, "\n[ RUN      ] Ends.ByAnExit\n")) << exiting;
    EXPECT_TRUE(
        contains(failing, "\n[  FAILED  ] Values/Fails.WithAParameter/0, where GetParam() = 1 ("))
        << failing;
    for (const std::string& log : {killed, exiting, failing, killedShowing, failingShowing}) {
        EXPECT_FALSE(contains(log, "Quiet.Passes")) << log;
    }
    for (const std::string& log : {killed, exiting, failing}) {
        EXPECT_FALSE(contains(log, "[----------]")) << log;
    }
    for (const std::string& log : {killedShowing, failingShowing}) {
        EXPECT_TRUE(contains(log,
                             "\n[----------] 2 tests from Other\n"
                             "[ RUN      ] Other.Passes\n"
                             "[       OK ] Other.Passes (0 ms)\n"
                             "[ RUN      ] Other.Ends\n"))
            << log;
    }
}

}  // namespace
