// The list of skipped tests and their reasons, read from what ctest logged of a real run.
#include <gtest/gtest.h>

#include "support/files.h"
#include "support/process.h"

namespace {

TEST(SkippedTests, EachIsShownWithTheReasonThatItGave) {
    TempDir project;
    Command subject = thisProgram();  // through the emulator where this preset needs one
    subject.back() = buildPath("tests/bin/subject_program");
    std::string command;
    for (const std::string& word : subject) command += " \"" + word + "\"";
    // The same verdict as the tests that GoogleTest's module adds.
    project.write("CMakeLists.txt",
                  "cmake_minimum_required(VERSION 3.20)\n"
                  "project(subject NONE)\n"
                  "enable_testing()\n"
                  "foreach(name Skips.WithAReason Skips.WithoutAReason Quiet.Passes)\n"
                  "  add_test(NAME ${name} COMMAND" +
                      command +
                      " --gtest_filter=${name})\n"
                      "  set_tests_properties(${name} PROPERTIES\n"
                      "    SKIP_REGULAR_EXPRESSION \"\\\\[  SKIPPED \\\\]\")\n"
                      "endforeach()\n");
    std::string build = project.path("build");
    Outcome configured = run({"cmake", "-S", project.path(), "-B", build, "-G", "Ninja"});
    ASSERT_EQ(configured.status, 0) << configured.out << configured.err;
    Outcome tested = run({"ctest", "--test-dir", build});
    ASSERT_EQ(tested.status, 0) << tested.out << tested.err;
    ASSERT_TRUE(contains(tested.out, "Skips.WithoutAReason (Skipped)")) << tested.out;

    Outcome outcome = run({"bash", sourcePath("scripts/skipped_tests"), build});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out,
              "skipped: Skips.WithAReason: this machine lacks what it needs\n"
              "skipped: Skips.WithoutAReason: no reason given\n");
    EXPECT_EQ(outcome.err, "");
}

}  // namespace
