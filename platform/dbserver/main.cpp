// vekserv: a stand-in for the database server. It speaks the remote request protocol over CPI-C
// and keeps each database in an SQLite file.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "catalog.h"
#include "listener.h"
#include "registry.h"

namespace {

constexpr const char* kUsage = R"(Usage:
  vekserv DIRECTORY create NAME   make the empty database DIRECTORY/NAME.db
  vekserv DIRECTORY user NAME     set a user's password, which is read from standard input
  vekserv DIRECTORY serve NET.LU  serve the transaction program VEKSERVER under this LU name
)";

constexpr size_t kLongestPassword = 18;

int fail(const std::string& reason) {
    fprintf(stderr, "vekserv: %s\n", reason.c_str());
    return 1;
}

int finish(const Outcome& outcome) { return outcome.failed() ? fail(outcome.token) : 0; }

int createDatabase(const std::string& directory, const std::string& name) {
    // An existing file is refused first, so that the bookkeeping is not created over a database in
    // use.
    std::string path = databasePath(directory, name);
    if (access(path.c_str(), F_OK) == 0) return fail(path + " exists already");
    Database database = openDatabase(path, true);
    return database ? finish(createBookkeeping(database.get())) : fail("cannot create " + path);
}

std::string readPassword() {
    // One line of at most 255 characters is read from a pipe or file. The end of input gives a
    // null pointer, hence an empty password, which setUser refuses.
    char line[256] = "";
    const char* typed =
        isatty(STDIN_FILENO) ? getpass("Password: ") : fgets(line, sizeof line, stdin);
    return std::string(trimRight(typed ? typed : "", "\n"));
}

int setUser(sqlite3* registry, const std::string& name) {
    // A user's name is also a schema's.
    if (name == kCatalogSchema || name == "TEMP") return fail(name + " is reserved");
    std::string password = readPassword();
    if (password.empty() || password.size() > kLongestPassword ||
        password.find(' ') != std::string::npos) {
        return fail("a password has 1 to 18 characters and no blank");
    }
    return finish(setPassword(registry, name, password));
}

}  // namespace

int main(int argc, char** argv) {
    // Any other number of arguments leaves the command empty, which matches none of the three, so
    // argv[1] to argv[3] are used only when they exist.
    std::string_view command = argc == 4 ? argv[2] : "";
    if (command != "create" && command != "user" && command != "serve") {
        fputs(kUsage, stderr);
        return 2;
    }
    // This must come before openRegistry, so that the files made from here on are closed to the
    // group and to others.
    umask(S_IRWXG | S_IRWXO);
    std::string directory = argv[1];
    // isValidName accepts capitals only, and setUser compares reserved names in capitals: "temp"
    // becomes "TEMP" and is refused.
    std::string name = upperCase(argv[3]);
    Database registry = openRegistry(directory);
    if (!registry) return fail("cannot use the directory " + directory);

    if (command == "serve") {
        registry.reset();  // An open database must not be carried across a fork.
        if (listenAndServe(directory, name)) return 0;
        return fail("cannot listen as " + name + ": " + strerror(errno));
    }
    // The check comes after "serve" because an LU name such as NET.LU has a dot, which it would
    // refuse.
    if (!isValidName(name)) return fail("a name has 1 to 8 letters, digits or underscores");
    return command == "create" ? createDatabase(directory, name) : setUser(registry.get(), name);
}
