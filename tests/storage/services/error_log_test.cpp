// The error log and its pruning.
#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <ctime>

#include "output_fixture.h"
#include "services/local_format.h"

namespace {

struct ErrorLog : OutputFixture {
    // The zone puts the present near noon, so that no test runs across midnight.
    ScopedEnv zone{"TZ", "NOON" + std::to_string(time(nullptr) / 3600 % 24 - 12)};

    void SetUp() override {
        tzset();
        ASSERT_EQ(openRepository(), 0);
        selectDateFormat(3);
    }

    static std::string lineOf(time_t daysAgo, const std::string& text,
                              const char* format = "%Y-%m-%d ") {
        time_t then = time(nullptr) - daysAgo * 86400;
        char date[16];
        strftime(date, sizeof date, format, localtime(&then));
        return date + text + "\n";
    }

    static void retain(uint16_t days, RetentionMode mode) {
        options.errorLogRetention = {days, {}, mode};
        logRetentionSettled = true;
    }

    // Logs one line in a fresh process, which has not pruned yet, and returns what stands before
    // it.
    std::string logAfterPruning(const std::string& before, const std::function<void()>& prepare) {
        writeFile(logPath, before);
        EXPECT_EQ(Process([&] { return prepare(), LogMsg("last") != 0; }).wait(), 0);
        std::string after = log();
        return after.substr(0, after.rfind('\n', after.size() - 2) + 1);
    }
};

TEST_F(ErrorLog, EachLineIsDatedAndEnded) {
    EXPECT_EQ(LogMsg("one %s"), 0);
    EXPECT_EQ(LogMsg("two\n"), 0);
    std::string lines = log();
    ASSERT_EQ(lines.size(), 53U);
    EXPECT_EQ(lines.replace(39, 8, "TIME").replace(11, 8, "TIME"),
              lineOf(0, "TIME  one %s") + lineOf(0, "TIME  two"));
}

TEST_F(ErrorLog, FallsBackToTheWorkingDirectoryAndReportsFailureOnce) {
    static std::string reports;
    reports.clear();
    NLS_OUT_ARRAY[kErrorHook] = [](const char* text) { return reports += text, LogMsg(text); };
    mkdir("taken", 0700);
    const std::pair<const char*, int> kCases[] = {{"missing/error.log", 0},
                                                  {"/dev/full", 621},
                                                  {"missing/taken", 620},
                                                  {"missing/taken", 620},
                                                  {nullptr, 622}};
    for (const auto& [path, result] : kCases) {
        errorLogName = path;
        EXPECT_EQ(LogMsg("line"), result);
    }
    EXPECT_TRUE(log().ends_with(" line\n"));
    EXPECT_EQ(reports, "\nQMT0110E LogMsg: Unable to open error log file 'taken' for output.\n");
}

TEST_F(ErrorLog, PruningMovesOrDropsTheLinesOfTheRetentionsAge) {
    std::string old = "undated\n" + lineOf(7, std::string(600, 'o')) + "its rest\n";
    std::string young = lineOf(6, std::string("with\0zero", 9)) + "its rest\n";
    std::string late = lineOf(400, "late"), future = lineOf(-2, "future");
    std::string whole = old + young + late + future;

    EXPECT_EQ(logAfterPruning(whole, [] {}), whole);
    chmod(logPath.c_str(), 0604);
    EXPECT_EQ(logAfterPruning(whole, [] { retain(7, RetentionMode::discard); }), young + future);
    EXPECT_EQ(logAfterPruning(young, [] { retain(7, RetentionMode::save); }), young);
    EXPECT_EQ(listDirectory("."), std::vector<std::string>{"error.log"});
    struct stat status {};
    stat(logPath.c_str(), &status);
    EXPECT_EQ(status.st_mode & 0777, 0604U);

    writeFile("vrnerlog.pru", "earlier\n");
    EXPECT_EQ(logAfterPruning(whole, [] { retain(7, RetentionMode::save); }), young + future);
    EXPECT_EQ(readFile("vrnerlog.pru"), "earlier\n" + old + late);

    retain(0, RetentionMode::discard);
    LogMsg("first");
    LogMsg("second");
    EXPECT_TRUE(contains(log(), "first") && !contains(log(), "its rest"));
}

TEST_F(ErrorLog, LinesThatWereWrittenInAnotherDateFormatKeepTheirAge) {
    for (const char* format : {"%m/%d/%Y ", "%d-%m-%Y ", "%d.%m.%Y ", "%Y.%m.%d "}) {
        std::string young = lineOf(6, "young", format);
        EXPECT_EQ(logAfterPruning(lineOf(8, "old", format) + young + lineOf(7, "late", format),
                                  [] { retain(7, RetentionMode::discard); }),
                  young);
    }
}

TEST_F(ErrorLog, WhatAnotherProcessLogsDuringPruningIsKept) {
    constexpr int kLines = 2000;
    std::string old;
    for (int line = 0; line < kLines; ++line) old += lineOf(30, "old");
    writeFile(logPath, old);
    Process pruner([&] {
        while (log().size() == old.size()) sched_yield();
        retain(7, RetentionMode::discard);
        return LogMsg("pruned");
    });
    for (int line = 0; line < kLines; ++line) LogMsg(("#" + std::to_string(line)).c_str());
    ASSERT_EQ(pruner.wait(), 0);

    std::string lines = log();
    EXPECT_FALSE(contains(lines, "old"));
    for (int line = 0; line < kLines; ++line) {
        ASSERT_TRUE(contains(lines, "#" + std::to_string(line) + "\n")) << line;
    }
}

TEST_F(ErrorLog, NoLineIsLostWhenPruningCannotBeDone) {
    std::string whole = lineOf(30, "old") + lineOf(1, "young");
    const std::function<void()> kObstacles[] = {
        [] { logRetentionSettled = false; },  // the options are still being read
        [] { mkdir("vrnprune.log", 0700); },
        [] { mkdir("vrnerlog.pru", 0700); },
        [] { flock(open("error.log", O_RDONLY), LOCK_EX); },  // as another pruner does
        [] {
            writeFile("vrnerlog.pru", std::string(1000, 'x'));
            rlimit limit{1000, 1000};
            signal(SIGXFSZ, SIG_IGN);
            setrlimit(RLIMIT_FSIZE, &limit);
        },
    };
    for (const auto& obstruct : kObstacles) {
        EXPECT_EQ(logAfterPruning(whole, [&] { retain(7, RetentionMode::save), obstruct(); }),
                  whole)
            << &obstruct - kObstacles;
        rmdir("vrnprune.log");
        rmdir("vrnerlog.pru");
    }
    EXPECT_FALSE(fileExists("vrnprune.log"));
}

TEST_F(ErrorLog, APrivilegedProcessGivesTheLogToItsUserAndFollowsNoLink) {
    constexpr uid_t kUser = 12345;
    if (geteuid() != 0) GTEST_SKIP() << "only root can have two users";
    auto logAsAgent = [] {
        return Process([] { return setreuid(kUser, 0) == 0 && LogMsg("line") == 0 ? 0 : 1; })
            .wait();
    };
    auto ownerOf = [](const std::string& path) {
        struct stat status {};
        stat(path.c_str(), &status);
        return status.st_uid;
    };
    EXPECT_EQ(logAsAgent(), 0);
    EXPECT_EQ(ownerOf(logPath), kUser);

    std::string victim = directory.write("victim", "untouched");
    for (auto makeLink : {symlink, link}) {
        unlink(logPath.c_str());
        ASSERT_EQ(makeLink("victim", logPath.c_str()), 0);
        EXPECT_EQ(logAsAgent(), 1);
        EXPECT_EQ(readFile(victim), "untouched");
        EXPECT_EQ(ownerOf(victim), 0U);
    }
}

}  // namespace
