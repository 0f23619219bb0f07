// A client for the server's tests. The session layer signs it on and sends its requests; it reads
// the responses by their offsets.
#pragma once

#include <string>
#include <vector>

#include "session/object_verbs.h"
#include "session/transaction.h"
#include "support/hex.h"
#include "support/store_server.h"

inline constexpr int kNoMatch = 2;
inline constexpr int kNotAllowed = 4;

struct Login {
    const char* node = StoreServer::kNode;
    const char* password = StoreServer::kPassword;
    const char* owner = "";
    SignOnKind kind = SignOnKind::backupClient;
};

struct Retrieved {
    uint64_t id;
    std::string stream;
    int reason;
};

struct Peer {
    Session session{};
    int signOnResult;

    explicit Peer(const StoreServer& server, const Login& login = {});
    Peer(const Peer&) = delete;
    ~Peer();

    void send(uint8_t type, std::string_view body);
    /// Empty when the connection has ended.
    Image receive();

    /// Registers a file space and returns its number.
    uint32_t addFileSpace(std::string_view name);
    /// Sends a file of the default class with its stream, inside the caller's transaction.
    void insert(Repository repository, uint32_t fileSpace, std::string_view path,
                std::string_view stream, std::string_view description = "");
    /// Returns 0 or the server's reason.
    int endTransaction(Vote vote = Vote::commit);

    /// The response verbs up to the server's EndTxn.
    std::vector<Image> responses();
    std::vector<Image> backups(uint32_t fileSpace, std::string_view pattern = "*/*",
                               ObjectState state = ObjectState::any);
    std::vector<Image> archives(uint32_t fileSpace, std::string_view description = "");

    /// Sends each list of entries in a verb of `type` and collects what comes back.
    std::vector<Retrieved> retrieve(uint8_t type, Repository repository,
                                    const std::vector<std::string>& lists);
    Retrieved retrieve(Repository repository, uint64_t id);
};

inline constexpr uint8_t kWholeObjects = 72;
inline constexpr uint8_t kPartsOfObjects = 73;

std::string eightBytes(uint64_t number);
/// The object id in a query response.
uint64_t idOf(const Image& response);
