// Where the build's files are, and the programs that tests and benchmarks start.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

using Command = std::vector<std::string>;

/// A path below the source tree, below this preset's build, and below the build for this host
/// (the same one, unless this preset is emulated).
std::string sourcePath(std::string_view name);
std::string buildPath(std::string_view name);
std::string nativePath(std::string_view name);

bool isEmulated();

/// The command that runs this very program again, through the emulator where it needs one.
Command thisProgram(const Command& arguments = {});

/// The command that runs this preset's bin/<name>, through the emulator where it needs one.
Command builtProgram(std::string_view name, const Command& arguments = {});

/// Polls for up to 30 seconds until `condition` holds.
bool eventually(const std::function<bool()>& condition);

/// A running program whose standard output can be read. It is killed at the end of the scope, and
/// also when the test itself dies.
class Process {
public:
    explicit Process(const Command& command);
    /// Runs `body` in a forked copy of this process; its result is the exit status.
    explicit Process(const std::function<int()>& body);
    Process(const Process&) = delete;
    ~Process();

    pid_t pid() const { return pid_; }
    void signal(int number) const;

    /// The next line without its newline; empty at the end of the output.
    std::string readLine() const;

    /// Waits for the end: the exit status, or 128 plus the signal that ended the program.
    int wait();

private:
    pid_t pid_;
    int output_;
    int status_ = -1;
};

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

/// Runs a command to its end with `input` as its standard input.
Outcome run(const Command& command, std::string_view input = {});

std::vector<pid_t> childrenOf(pid_t parent);

/// The processor seconds that a process has spent in its own code and in the kernel.
struct Usage {
    double own;
    double kernel;
};
Usage usageOf(pid_t pid);
