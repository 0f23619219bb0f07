// vek, the command line of the database: it runs the command in its arguments, or those that it
// reads from standard input.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "commands.h"
#include "conversation.h"
#include "syntax.h"

namespace {

constexpr const char* kUsage = R"(Usage: vek "command"   run one command
       vek             run one command a line from standard input

Calls with the same parent process share a back end and its connection, so
one in $(vek ... 2>&1) or { vek ...; } | cat has a back end of its own; which
forms of the shell share is told in docs/database.md, beside the sources.
Ctrl-C interrupts the running statement. The exit status is 1 when a command
failed.
A row is shown as far as its columns fit into 32,766 characters, and a column
of over 4,000 bytes as far as its 8,192nd.

Commands:
)";

constexpr const char* kEnvironment = R"(
Environment:
  VEK_AUTOCOMMIT   "off": changes last only when COMMIT follows
  VEK_USER         who connects when CONNECT TO names no user
  VEK_PASSWORD     the password, which is then not asked for
  VEK_BACKEND      the back-end program, in place of the vekbp_s beside vek
)";

bool runAndFlush(std::string_view command, Settings& settings) {
    bool succeeded = runCommand(command, settings);
    if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return succeeded;
    settings.finished = true;
    return complain("cannot write the output");
}

/// False at the end of the input and after Ctrl-C.
bool readLine(std::string& line) {
    setInterruptBreaksWaits(true);
    bool read = !wasInterrupted() && std::getline(std::cin, line) && !wasInterrupted();
    setInterruptBreaksWaits(false);
    std::cin.clear();
    return read;
}

bool runInput(Settings& settings) {
    bool interactive = isatty(STDIN_FILENO) != 0;
    bool othersCommit = settings.autocommit;
    bool allSucceeded = true;
    settings.readsInput = true;
    for (std::string line; !settings.finished;) {
        if (interactive) {
            std::fputs(wasInterrupted() ? "\nvek> " : "vek> ", stderr);
            setInterrupted(false);
        }
        if (!readLine(line)) {
            if (interactive && !wasInterrupted()) std::fputc('\n', stderr);
            // A script must not go on as if its interrupted statement had run.
            settings.finished = !interactive || !wasInterrupted();
        } else if (!trim(line, kBlanks).starts_with("--")) {
            allSucceeded &= runAndFlush(line, settings);
        }
    }
    // The next call would commit half a transaction along with its own statement.
    if (othersCommit && !settings.autocommit && !settings.terminated) {
        bool interrupted = wasInterrupted();
        setInterrupted(false);
        allSucceeded &= undoUnfinishedWork();
        setInterrupted(interrupted);
    }
    return allSucceeded;
}

bool run(const std::string& command, bool hasCommand) {
    if (command == "--help" || command == "-h") {
        std::fputs(kUsage, stdout);
        printCommands();
        std::fputs(kEnvironment, stdout);
        return true;
    }
    if (command.starts_with('-')) return complain("unknown option; see vek --help");

    const char* autocommit = getenv("VEK_AUTOCOMMIT");
    std::optional<Words> choice = match("[ON|OFF]", autocommit != nullptr ? autocommit : "");
    if (!choice) return complain("VEK_AUTOCOMMIT must be on or off");
    Settings settings{.autocommit = !choice->has("OFF")};

    installSignalHandlers();
    return hasCommand ? runAndFlush(command, settings) : runInput(settings);
}

}  // namespace

int main(int argc, char** argv) {
    std::string command;
    for (int i = 1; i < argc; ++i) command.append(i > 1 ? " " : "").append(argv[i]);
    bool succeeded = run(command, argc > 1);
    endIfInterrupted();
    return succeeded ? EXIT_SUCCESS : EXIT_FAILURE;
}
