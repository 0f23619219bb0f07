/*
 * Runs one vekserv program in three roles on the same directory: create and user are short
 * commands that end before the next step, while serve stays behind as the held process. The
 * constructor keeps that order, so the database and its user exist before clients can connect.
 */
#include "support/database_server.h"

#include <csignal>

DatabaseServer::DatabaseServer()
    : network_("CPIC_DIR", directory_.path()),
      cell_("DCE_DIRECTORY", sourcePath("platform/dbserver/demo.cell")) {
    Outcome outcome = run(command("create", kDatabase));
    require(outcome.status == 0, "vekserv create: " + outcome.err);
    setUser(kUser, kPassword);
    start();
}

void DatabaseServer::setUser(const std::string& user, const std::string& password) const {
    Outcome outcome = run(command("user", user), password + "\n");
    require(outcome.status == 0, "vekserv user: " + outcome.err);
}

void DatabaseServer::start() {
    process_.emplace(command("serve", "LOCAL.VEKSERV"));
    // Blocks until the server prints its first line; if it ends early, the line is empty and the
    // check fails.
    require(process_->readLine() == "ready", "vekserv did not start");
}

void DatabaseServer::stop() {
    if (!process_) return;
    process_->signal(SIGTERM);
    process_->wait();
    // The status is already collected by now, so the destructor sends no further signal and only
    // closes the pipe.
    process_.reset();
}

Command DatabaseServer::command(const std::string& verb, const std::string& name) const {
    return {nativePath("bin/vekserv"), directory_.path(), verb, name};
}
