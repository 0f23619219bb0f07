// One client's connection to one database: what its SQL may do, its transaction and its sections.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "dialect.h"
#include "wire.h"

/// A prepared statement of a package, and its cursor.
struct Section {
    Statement statement;
    std::string verb;             ///< the first word of its text, in capitals
    std::vector<Column> columns;  ///< none unless it is a query
    std::string updatableTable;   ///< of a query FOR UPDATE

    bool open = false;
    Outcome end;          ///< once the rows have ended, what every further FETCH gets
    std::string nextRow;  ///< read from the engine, but too long for the last block
    std::optional<int64_t> currentRowId;
};

struct Package {
    std::string creator;
    std::string name;
    std::string token;
    std::string isolation;
};

/// What the engine has found in the statement that it compiled last.
struct StatementFacts {
    bool changesSchema = false;
    std::string changedTable;
};

struct Session {
    Database registry;
    Database database;
    std::string databaseName;
    std::string user;
    uint32_t codePage = 0;
    std::function<bool()> isInterrupted;

    /// While this is above 0 the server runs statements of its own, which may do anything.
    int privileged = 0;
    StatementFacts facts;
    Package package;                                               ///< the last that was checked
    std::map<std::pair<std::string, uint16_t>, Section> sections;  ///< by package and number

    /// What the statements of the last compound request came to, as far as they ran.
    std::vector<CompoundResult> compoundResults;
    uint32_t compoundFailure = 0;  ///< the one of them that failed, counted from 1; 0 for none
};

class Privilege {
public:
    explicit Privilege(Session& session) : session_(session) { ++session_.privileged; }
    Privilege(const Privilege&) = delete;
    ~Privilege() { --session_.privileged; }

private:
    Session& session_;
};

/// Opens the database that the session names, for a user who has proved who they are.
Outcome openSessionDatabase(Session& session, const std::string& directory);

/// Makes sure that the request's package is bound, and with the same token.
Outcome checkPackage(Session& session, const Request& request);
Outcome bindPackage(Session& session, const Request& request);

/// Compiles a client's statement.
Outcome compile(Session& session, std::string_view text, Translation& translation,
                Statement& statement);

/// Starts the transaction, unless the package's isolation lets this statement do without one.
Outcome joinTransaction(Session& session, bool changesData);

/// Runs `change` inside the transaction, and says so if its failure has undone earlier changes.
Outcome runChange(Session& session, const std::function<Outcome()>& change);

bool hasUncommittedChanges(const Session& session);

/// Closes the cursors that the transaction's end closes; a commit that fails rolls back.
Outcome endTransaction(Session& session, bool commit);

/// What a request about a section finds when no PREPARE has filled it.
inline const Outcome kNotPrepared{sqlcode::kBadStatement, "it has not been prepared"};

Section* findSection(Session& session, const Request& request, uint32_t number);
void closeCursor(Section& section);

constexpr bool isHeld(uint16_t section) {
    return section >= kFirstHeldSection && section <= kLastHeldSection;
}
