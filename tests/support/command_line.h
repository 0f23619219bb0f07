// The front end as a test or a benchmark uses it: this process is its shell, with a queue directory
// of its own and a back end of its choice. Name `vek_frontend` and that back end under NEEDS.
#pragma once

#include <string>

#include "support/files.h"
#include "support/process.h"

class CommandLine {
public:
    /// `backEnd` is a program of this preset, as builtProgram takes it.
    explicit CommandLine(std::string_view backEnd);

    static Command call(const std::string& command) { return {nativePath("bin/vek"), command}; }
    static Outcome vek(const std::string& command) { return run(call(command)); }
    static Outcome script(std::string_view input) { return run({nativePath("bin/vek")}, input); }

    /// The back end that was started last; 0 when none was.
    pid_t backEnd() const;
    /// What the back ends have written to standard error, such as a sanitizer's report.
    std::string backEndErrors() const { return readFile(records_.path("errors")); }
    std::vector<std::string> queues() const { return listDirectory(queues_.path()); }

private:
    TempDir queues_;
    TempDir records_;
    ScopedEnv queueDirectory_{"VEK_QUEUE_DIR", queues_.path()};
    ScopedEnv program_{"VEK_BACKEND", records_.path("backend")};
};
