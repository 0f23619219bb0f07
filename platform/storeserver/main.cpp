// vrnserv, the stand-in storage server: its command line, and a process for each connection.
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <charconv>
#include <csignal>
#include <iostream>

#include "client.h"
#include "nodes.h"

namespace {

constexpr char kUsage[] = R"(usage:
  vrnserv --store DIR --register NODE    reads the node's password from standard input
  vrnserv --store DIR --expire NODE      makes the node change its password
  vrnserv --store DIR --port N           serves on loopback and prints the port (0: any free one)
      [--code-set ascii|ebcdic] [--compression client|yes|no] [--authentication yes|no]
      [--partial-retrieval yes|no] [--max-objects N]
)";

// The system options file takes no port beyond these.
constexpr uint16_t kFirstFreePort = 10000;
constexpr uint16_t kLastFreePort = 32767;

[[noreturn]] void fail(const std::string& complaint) {
    std::cerr << "vrnserv: " << complaint << "\n";
    std::_Exit(EXIT_FAILURE);
}

void require(bool condition, const std::string& subject) {
    if (!condition) fail(subject + ": " + strerror(errno));
}

[[noreturn]] void showUsage() {
    std::cerr << kUsage;
    std::_Exit(2);
}

// The pairs of option and value. Whatever nobody takes is a mistake.
struct Arguments {
    std::map<std::string, std::string> given;

    std::optional<std::string> take(const std::string& option) {
        auto entry = given.extract(option);
        return entry ? std::optional(entry.mapped()) : std::nullopt;
    }

    template <typename Setting>
    void takeChoice(const std::string& option, Setting& setting,
                    const std::map<std::string, Setting>& choices) {
        std::optional<std::string> word = take(option);
        if (word && !choices.contains(*word)) showUsage();
        if (word) setting = choices.at(*word);
    }

    bool takeNumber(const std::string& option, uint16_t& number) {
        std::optional<std::string> digits = take(option);
        if (!digits) return false;
        const char* end = digits->data() + digits->size();
        std::from_chars_result result = std::from_chars(digits->data(), end, number);
        if (result.ec != std::errc() || result.ptr != end) showUsage();
        return true;
    }
};

std::string askForPassword() {
    termios modes{};
    bool typed = tcgetattr(STDIN_FILENO, &modes) == 0;
    if (typed) {
        termios silent = modes;
        silent.c_lflag = (silent.c_lflag & ~ECHO) | ECHONL;
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &silent);
        std::cerr << "Password: ";
    }
    std::string password;
    std::getline(std::cin, password);
    if (typed) tcsetattr(STDIN_FILENO, TCSANOW, &modes);
    return password;
}

void registerNode(const std::string& directory, const std::string& name) {
    if (!isNodeName(name)) fail("a node name has 1 to 64 characters and no blanks");
    std::string password = askForPassword();
    if (!isPassword(password)) fail("a password has 1 to 64 characters");
    require(saveNode(directory, name, nodeWithPassword(password)), directory);
}

void expireNode(const std::string& directory, const std::string& name) {
    std::optional<Node> node = findNode(directory, name);
    if (!node) fail("node " + name + " is not registered");
    node->expired = true;
    require(saveNode(directory, name, *node), directory);
}

// The connections inherit the lock, so those of a server that was just killed are waited for.
void lockStore(const std::string& directory) {
    constexpr int kAttempts = 500;
    int lock = open(directory.c_str(), O_RDONLY | O_DIRECTORY);
    require(lock >= 0, directory);
    for (int attempt = 1; flock(lock, LOCK_EX | LOCK_NB) != 0; ++attempt) {
        if (attempt == kAttempts) fail("another server is using " + directory);
        usleep(10'000);
    }
}

// Returns the socket, or -1.
int listenOn(uint16_t port) {
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    int on = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    setsockopt(listener, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    sockaddr_in address{AF_INET, htons(port), {htonl(INADDR_LOOPBACK)}};
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        listen(listener, SOMAXCONN) == 0) {
        return listener;
    }
    close(listener);
    return -1;
}

// The system would choose a port too high for a client. The search starts at a place of this
// process's own, so that servers started side by side keep out of each other's way.
int listenOnFreePort(uint16_t& port) {
    constexpr unsigned kCount = kLastFreePort - kFirstFreePort + 1;
    int listener = -1;
    for (unsigned attempt = 0; listener < 0 && attempt < kCount; ++attempt) {
        port = kFirstFreePort + (getpid() + attempt) % kCount;
        listener = listenOn(port);
    }
    return listener;
}

[[noreturn]] void serve(const Settings& settings, uint16_t port) {
    lockStore(settings.directory);
    if (!Database(settings.directory).prepareStore()) fail("the store cannot be opened");
    int listener = port == 0 ? listenOnFreePort(port) : listenOn(port);
    require(listener >= 0, "port " + std::to_string(port));
    std::cout << port << std::endl;

    signal(SIGCHLD, SIG_IGN);
    for (pid_t server = getpid();;) {
        int connection = accept(listener, nullptr, nullptr);
        require(connection >= 0 || errno == EINTR || errno == ECONNABORTED, "accept");
        if (connection >= 0 && fork() == 0) {
            close(listener);
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() == server) serveClient(settings, connection);
            std::_Exit(EXIT_SUCCESS);
        }
        close(connection);
    }
}

}  // namespace

int main(int argc, char** argv) {
    Arguments arguments;
    if (argc % 2 == 0) showUsage();
    for (int at = 1; at < argc; at += 2) arguments.given[argv[at]] = argv[at + 1];

    const std::map<std::string, bool> yesOrNo = {{"yes", true}, {"no", false}};
    Settings settings{arguments.take("--store").value_or("")};
    arguments.takeChoice("--code-set", settings.codeSet,
                         {{"ascii", CodeSet::ascii}, {"ebcdic", CodeSet::ebcdic}});
    arguments.takeChoice(
        "--compression", settings.compression,
        {{"yes", Compression::yes}, {"no", Compression::no}, {"client", Compression::client}});
    arguments.takeChoice("--authentication", settings.authentication, yesOrNo);
    arguments.takeChoice("--partial-retrieval", settings.partialRetrieval, yesOrNo);
    arguments.takeNumber("--max-objects", settings.maxObjects);
    uint16_t port = 0;
    bool serving = arguments.takeNumber("--port", port);
    std::optional<std::string> registering = arguments.take("--register");
    std::optional<std::string> expiring = arguments.take("--expire");
    int tasks = serving + registering.has_value() + expiring.has_value();
    if (tasks != 1 || settings.directory.empty() || !arguments.given.empty()) showUsage();

    umask(S_IRWXG | S_IRWXO);
    require(mkdir(settings.directory.c_str(), S_IRWXU) == 0 || errno == EEXIST, settings.directory);
    if (registering) registerNode(settings.directory, *registering);
    if (expiring) expireNode(settings.directory, *expiring);
    if (serving) serve(settings, port);
}
