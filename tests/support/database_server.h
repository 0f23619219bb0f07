// A database server of its own for a test or a benchmark: vekserv on a temporary directory, with
// the empty database DEMO and one user. While it lives, the environment leads every client to it
// (CPIC_DIR, DCE_DIRECTORY) and holds that user's credentials (VEK_USER, VEK_PASSWORD).
// Name `vekserv vjra vcpic vdce` under the test program's NEEDS.
#pragma once

#include <optional>
#include <string>

#include "support/files.h"
#include "support/process.h"

class DatabaseServer {
public:
    static constexpr char kDatabase[] = "DEMO";
    static constexpr char kUser[] = "TESTER";
    static constexpr char kPassword[] = "open-sesame";

    DatabaseServer();
    ~DatabaseServer() { stop(); }

    /// Holds the server's files and the sockets of its network.
    const std::string& directory() const { return directory_.path(); }
    /// The SQLite file of DEMO.
    std::string databaseFile() const { return directory_.path("DEMO.db"); }

    /// The listening process, while the server runs.
    pid_t pid() const { return process_->pid(); }

    /// Adds a user or gives them a new password.
    void setUser(const std::string& user, const std::string& password) const;

    void start();
    /// Asks the server to end, and waits until all its processes have.
    void stop();
    /// Ends the server and all its conversations without warning.
    void kill() { process_.reset(); }

private:
    Command command(const std::string& verb, const std::string& name) const;

    TempDir directory_;
    ScopedEnv network_;
    ScopedEnv cell_;
    ScopedEnv user_{"VEK_USER", kUser};
    ScopedEnv password_{"VEK_PASSWORD", kPassword};
    std::optional<Process> process_;
};
