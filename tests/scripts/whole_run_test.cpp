// The whole runs of the test programs: what a failing program leaves to be seen.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/files.h"
#include "support/process.h"

namespace {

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
    EXPECT_EQ(outcome.out,
              "whole: failing_test FAILED with exit code 3, seed 42 (again: scripts/test whole " +
                  std::filesystem::path(build.path()).filename().string() +
                  " 42)\n"
                  "broken by --gtest_shuffle\n"
                  "whole: passing_test passed, seed 42\n"
                  "whole: 1 passed, 1 failed\n");
    EXPECT_EQ(outcome.err, "");
}

}  // namespace
