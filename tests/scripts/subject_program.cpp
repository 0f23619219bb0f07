// A test program for the tests of the scripts to run, not a test of its own: one test passes
// without a word, one is killed half-way, one exits with 0 half-way, one fails with a parameter,
// which its end line names after a comma, two show the log of another test program, and two are
// skipped. A filter picks the ones that a case needs.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

TEST(Quiet, Passes) {}

TEST(Ends, ByASignal) {
    std::fputs("about to be killed\n", stderr);
    std::raise(SIGKILL);
}

TEST(Ends, ByAnExit) { std::exit(0); }

class Fails : public testing::TestWithParam<int> {};
TEST_P(Fails, WithAParameter) { EXPECT_EQ(GetParam(), 0); }
INSTANTIATE_TEST_SUITE_P(Values, Fails, testing::Values(1));

// What a test that runs another test program shows of it when it fails: lines that look like this
// program's own, of a test that passed quietly and of one that did not end.
constexpr char kAnotherLog[] =
    "[----------] 2 tests from Other\n"
    "[ RUN      ] Other.Passes\n"
    "[       OK ] Other.Passes (0 ms)\n"
    "[ RUN      ] Other.Ends\n";

TEST(Shows, AnotherLogAndIsKilled) {
    ADD_FAILURE() << kAnotherLog;
    std::raise(SIGKILL);
}

TEST(Shows, AnotherLogAndFails) { ADD_FAILURE() << kAnotherLog; }

TEST(Skips, WithAReason) { GTEST_SKIP() << "this machine lacks\nwhat it needs"; }
TEST(Skips, WithoutAReason) { GTEST_SKIP(); }

}  // namespace
