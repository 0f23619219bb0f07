#include "support/database_server.h"

#include <csignal>

namespace {

// The password travels in the start-up request, so the conversation needs no security of its own.
constexpr std::string_view kCell = R"(cell /.../test
object /.../test/vek/DEMO
    type            D
    native-name     DEMO
    authentication  SERVER
    protocol        VEKRA
    communication   APPC;LOCAL;VEKSERV;VEKSERVER;VEKMODE;NONE
)";

}  // namespace

DatabaseServer::DatabaseServer()
    : network_("CPIC_DIR", directory_.path()),
      cell_("DCE_DIRECTORY", directory_.write("cell", kCell)) {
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
    require(process_->readLine() == "ready", "vekserv did not start");
}

void DatabaseServer::stop() {
    if (!process_) return;
    process_->signal(SIGTERM);
    process_->wait();
    process_.reset();
}

Command DatabaseServer::command(const std::string& verb, const std::string& name) const {
    return {nativePath("bin/vekserv"), directory_.path(), verb, name};
}
