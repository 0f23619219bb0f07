// A directory with an error log and a trace file, for the tests of what the services write.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include "services/error_log.h"
#include "services/message_output.h"
#include "services/options.h"
#include "services/trace_settings.h"
#include "support/files.h"
#include "support/fresh_services.h"
#include "support/process.h"

struct OutputFixture : testing::Test {
    FreshServices fresh;
    TempDir directory;
    std::string repositoryPath = buildPath("share/varn/vrcameng.txt");
    std::string logPath = directory.path("error.log");

    OutputFixture() {
        require(chdir(directory.path().c_str()) == 0, "chdir");
        poSetDefaults();
        NLS_OUT_ARRAY[kErrorHook] = LogMsg;
    }

    int openRepository() { return nlinit(repositoryPath.c_str(), 10, logPath.c_str()); }
    std::string log() const { return readFile(logPath); }
    static std::string trace() { return readFile("trace"); }

    /// Traces to the file "trace" without stamps and prefixes.
    static void traceBare(const std::string& classes) {
        EXPECT_EQ(trEnable((classes + " -TIMESTAMP -PREFIX").c_str()), 0);
        EXPECT_EQ(trBegin("trace"), 0);
    }
};
