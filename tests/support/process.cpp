/*
 * Starts programs as child processes and collects what they print and how they end. Both Process
 * constructors end in the same fork: a command is just a body that calls execute. A Process passes
 * its output through a pipe to readLine, whereas run sends all output to files and returns it once
 * the child has ended. The status from wait is kept in status_, which also tells signal whether
 * the child has been reaped.
 */
#include "support/process.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <sstream>

#include "support/files.h"

namespace {

int execute(const Command& command) {
    std::vector<char*> arguments;
    arguments.reserve(command.size() + 1);
    for (const std::string& word : command) arguments.push_back(const_cast<char*>(word.c_str()));
    arguments.push_back(nullptr);
    // Returns only on failure; 127 is the status a shell gives for a command it cannot find.
    execvp(arguments[0], arguments.data());
    std::perror(arguments[0]);
    return 127;
}

void redirect(int descriptor, const std::string& path, int flags) {
    int file = open(path.c_str(), flags | O_CLOEXEC, 0600);
    // The copy made by dup2 does not inherit O_CLOEXEC, so it survives exec while the original
    // descriptor is closed.
    require(file >= 0 && dup2(file, descriptor) >= 0, path);
}

}  // namespace

std::string sourcePath(std::string_view name) { return SOURCE_DIR "/" + std::string(name); }
std::string buildPath(std::string_view name) { return BUILD_DIR "/" + std::string(name); }
std::string nativePath(std::string_view name) { return NATIVE_BUILD_DIR "/" + std::string(name); }

bool isEmulated() { return !std::string_view(EMULATOR).empty(); }

Command builtProgram(std::string_view name, const Command& arguments) {
    Command command;
    std::istringstream emulator(EMULATOR);
    // Splits the emulator's command line at white space; an empty one adds no words and the
    // program runs directly.
    for (std::string word; emulator >> word;) command.push_back(word);
    command.push_back(buildPath("bin/").append(name));
    command.insert(command.end(), arguments.begin(), arguments.end());
    return command;
}

Command thisProgram(const Command& arguments) {
    char path[4096];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    // readlink cuts a long path silently and adds no terminator, so a completely filled buffer is
    // taken as too long.
    require(length > 0 && static_cast<size_t>(length) < sizeof path, "/proc/self/exe");
    Command command;
    std::istringstream emulator(EMULATOR);
    for (std::string word; emulator >> word;) command.push_back(word);
    command.emplace_back(path, length);
    command.insert(command.end(), arguments.begin(), arguments.end());
    return command;
}

bool eventually(const std::function<bool()>& condition) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        usleep(2000);
    }
    return true;
}

Process::Process(const Command& command) : Process([&] { return execute(command); }) {}

Process::Process(const std::function<int()>& body) {
    int ends[2];
    require(pipe2(ends, O_CLOEXEC) == 0, "pipe");
    // Otherwise text still buffered here would be copied by fork and written twice.
    std::fflush(nullptr);
    pid_ = fork();
    require(pid_ >= 0, "fork");
    if (pid_ == 0) {
        // This setting survives an ordinary exec, so a started program also dies with its parent.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        dup2(ends[1], STDOUT_FILENO);
        close(ends[0]);
        close(ends[1]);
        int status = body();
        std::fflush(nullptr);
        // Leaves without the exit handlers and static destructors inherited from the parent, which
        // are the parent's to run.
        _exit(status);
    }
    // While the parent held this end open, readLine would not see the end of the output.
    close(ends[1]);
    output_ = ends[0];
}

Process::~Process() {
    signal(SIGKILL);
    wait();
    close(output_);
}

void Process::signal(int number) const {
    // Once the child is reaped, its process id may belong to another process.
    if (status_ < 0) kill(pid_, number);
}

std::string Process::readLine() const {
    std::string line;
    // Reads byte by byte so that nothing after the newline is taken from the pipe and lost to the
    // next call.
    for (char c; TEMP_FAILURE_RETRY(read(output_, &c, 1)) == 1 && c != '\n';) line += c;
    return line;
}

int Process::wait() {
    if (status_ < 0) {
        int status = 0;
        require(TEMP_FAILURE_RETRY(waitpid(pid_, &status, 0)) == pid_, "waitpid");
        // A program ended by SIGTERM, signal 15, gives 143. The result is kept because a child can
        // be waited for only once.
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    return status_;
}

Outcome run(const Command& command, std::string_view input) {
    TempDir files;
    files.write("in", input);
    Process process([&] {
        // Files take any amount of input and output without blocking, so neither side has to be
        // served while the parent waits.
        redirect(STDIN_FILENO, files.path("in"), O_RDONLY);
        redirect(STDOUT_FILENO, files.path("out"), O_WRONLY | O_CREAT);
        redirect(STDERR_FILENO, files.path("err"), O_WRONLY | O_CREAT);
        return execute(command);
    });
    int status = process.wait();
    return {status, readFile(files.path("out")), readFile(files.path("err"))};
}

std::vector<pid_t> childrenOf(pid_t parent) {
    std::string task = std::to_string(parent);
    std::istringstream list(readFile("/proc/" + task + "/task/" + task + "/children"));
    std::vector<pid_t> children;
    for (pid_t child; list >> child;) children.push_back(child);
    return children;
}

Usage usageOf(pid_t pid) {
    constexpr int kFieldsBeforeTimes = 13;
    std::istringstream fields(readFile("/proc/" + std::to_string(pid) + "/stat"));
    std::string skipped;
    for (int i = 0; i < kFieldsBeforeTimes; ++i) fields >> skipped;
    Usage ticks{};
    // These two fields count clock ticks; dividing the doubles by the ticks per second keeps
    // fractions of a second.
    fields >> ticks.own >> ticks.kernel;
    return {ticks.own / sysconf(_SC_CLK_TCK), ticks.kernel / sysconf(_SC_CLK_TCK)};
}
