// One client's session, and the handlers of the verbs that it sends.
#pragma once

#include <optional>
#include <string>

#include "connection.h"
#include "database.h"
#include "session/des.h"
#include "transaction.h"

/// What the command line sets.
struct Settings {
    std::string directory;
    CodeSet codeSet = CodeSet::ascii;
    Compression compression = Compression::client;
    bool authentication = true;
    bool partialRetrieval = true;
    uint16_t maxObjects = 256;
};

struct Client {
    const Settings& settings;
    Connection wire;
    Database database;
    std::optional<Transaction> transaction;

    std::string node;
    std::string owner;  ///< one who names an owner reaches only that owner's objects
    SignOnKind kind;
    DesBlock sessionKey;

    /// The store holds texts in ASCII, so that it can be served in either code set. Object names,
    /// descriptions and information are no texts: they come back as they were sent.
    std::string text(Field place);
    std::string encoded(std::string_view text) const;

    /// Reason::none when the file space is this node's, else Reason::noMatch.
    Reason checkFileSpace(uint32_t fileSpace);
    /// Whether a committed object of that id lies in the repository and is this client's.
    bool reaches(Repository repository, uint64_t id);

    /// Ends the transaction and tells the client how.
    void finish(Reason reason);
};

Date currentDate();

/// Holds the whole conversation with a client.
void serveClient(const Settings& settings, int socket);

/// Everything up to AuthResult. False when the client is not let in.
bool signOn(Client& client);

// Each handler finds its verb in client.wire, and a transaction open.
void changePassword(Client& client);
void queryPolicySet(Client& client);
void addFileSpace(Client& client);
void updateFileSpace(Client& client);
void deleteFileSpace(Client& client);
void queryFileSpaces(Client& client);
void insertBackup(Client& client);
void insertArchive(Client& client);
void deleteBackup(Client& client);
void deleteArchive(Client& client);
void queryBackups(Client& client);
void queryActiveBackups(Client& client);
void queryArchives(Client& client);
void retrieveObjects(Client& client);

/// Whether the policy set binds an object of this repository to that class and copy group.
bool isBinding(Repository repository, uint32_t managementClass, uint32_t copyGroup);
