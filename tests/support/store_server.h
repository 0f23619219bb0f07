// A storage server of its own for a test or a benchmark: vrnserv on a temporary directory and a
// free loopback port, with one node registered. Name `vrnserv` under the test program's NEEDS.
//
// What it announces is in platform/storeserver/sign_on.cpp and its management classes are in
// policy.cpp: ORDINARY (the default), LONGTERM (another destination), BACKUPONLY and ARCHIVEONLY.
// A query without a match and a request for something that is not there abort with reason 2, and a
// request that is not allowed with reason 4. An unknown node's sign-on is refused with reason 3.
#pragma once

#include <optional>
#include <string>

#include "support/files.h"
#include "support/process.h"

struct StoreSettings {
    enum class Compression { yes, no, client };

    bool ebcdic = false;
    Compression compression = Compression::client;
    bool authentication = true;
    bool partialRetrieval = true;
    unsigned maxObjects = 256;  ///< in one transaction
};

class StoreServer {
public:
    static constexpr char kNode[] = "TESTNODE";
    static constexpr char kPassword[] = "open-sesame";

    explicit StoreServer(const StoreSettings& settings = {});

    uint16_t port() const { return port_; }
    const std::string& directory() const { return store_.path(); }

    /// A system options file whose one stanza reaches this server as kNode.
    std::string systemOptions() const;

    /// Adds a node or gives it a new password.
    void registerNode(const std::string& node, const std::string& password) const;
    void expirePassword(const std::string& node = kNode) const;

    /// Ends the server and all its connections without warning.
    void kill() { process_.reset(); }
    /// Kills the server and starts it again on the same store and port.
    void restart() { restart(settings_); }
    void restart(const StoreSettings& settings);

private:
    Command command(const Command& arguments) const;

    StoreSettings settings_;
    TempDir store_;
    uint16_t port_ = 0;
    std::optional<Process> process_;
};
