/*
 * Runs vrnserv on one store directory, both as a lasting server and as short commands that
 * register nodes or expire passwords. The constructor registers the node before it starts the
 * server. The port learned at the first start is kept in port_, so that later starts and
 * systemOptions use the same one.
 */
#include "support/store_server.h"

#include <cstdlib>

StoreServer::StoreServer(const StoreSettings& settings) {
    registerNode(kNode, kPassword);
    restart(settings);
}

std::string StoreServer::systemOptions() const {
    return "SERVERNAME TEST\nTCPSERVERADDRESS 127.0.0.1\nTCPPORT " + std::to_string(port_) +
           "\nNODENAME " + kNode + "\n";
}

void StoreServer::registerNode(const std::string& node, const std::string& password) const {
    Outcome outcome = run(command({"--register", node}), password + "\n");
    require(outcome.status == 0, "vrnserv --register: " + outcome.err);
}

void StoreServer::expirePassword(const std::string& node) const {
    Outcome outcome = run(command({"--expire", node}));
    require(outcome.status == 0, "vrnserv --expire: " + outcome.err);
}

void StoreServer::restart(const StoreSettings& settings) {
    constexpr const char* kCompression[] = {"yes", "no", "client"};
    auto yesOrNo = [](bool setting) { return setting ? "yes" : "no"; };
    // Kept for the restart without arguments, which passes settings_ itself; the self-assignment
    // changes nothing.
    settings_ = settings;
    const std::pair<std::string, std::string> options[] = {
        {"--port", std::to_string(port_)},
        {"--code-set", settings.ebcdic ? "ebcdic" : "ascii"},
        {"--compression", kCompression[static_cast<int>(settings.compression)]},
        {"--authentication", yesOrNo(settings.authentication)},
        {"--partial-retrieval", yesOrNo(settings.partialRetrieval)},
        {"--max-objects", std::to_string(settings.maxObjects)},
    };
    Command arguments;
    for (const auto& [option, value] : options) arguments.insert(arguments.end(), {option, value});
    // Destroys the old Process first, which kills and reaps that server before the new one asks
    // for its port.
    process_.emplace(command(arguments));
    // If the server ends without printing a port, the line is empty, converts to 0 and is caught
    // below.
    port_ = std::strtoul(process_->readLine().c_str(), nullptr, 10);
    require(port_ != 0, "vrnserv did not start");
}

Command StoreServer::command(const Command& arguments) const {
    Command command{nativePath("bin/vrnserv"), "--store", store_.path()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return command;
}
