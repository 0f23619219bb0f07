// A client's transaction. Its changes are collected and take effect together at the commit.
//
// Object data cannot wait that long in memory, and one long database transaction would hold up all
// other clients. It is written in short ones to staged objects, which the commit only activates.
#pragma once

#include <string>
#include <vector>

#include "database.h"

/// What an insert says about its object.
struct NewObject {
    Repository repository;
    uint32_t fileSpace;
    uint8_t type;
    uint32_t copyGroup, managementClass;
    std::string high, low, owner, description, information;
    uint64_t estimate;
    Date inserted;
};

class Transaction {
public:
    Transaction(Database& database, unsigned maxChanges)
        : database_(database), maxChanges_(maxChanges) {}
    Transaction(const Transaction&) = delete;
    /// Drops what has been staged and not committed.
    ~Transaction();

    bool isEmpty() const { return changes_.empty() && !isDoomed(); }
    bool isDoomed() const { return doom_ != Reason::none; }
    /// From now on the transaction can only abort. The first reason stands.
    void doom(Reason reason);

    void add(Database::Work change);
    void insert(NewObject object);
    /// Adds to the object that was inserted last; false when the last change was no insert.
    bool appendData(std::string_view data);

    Reason commit();

private:
    struct Upload {
        NewObject object;
        int64_t id = 0;  ///< 0 until it is staged
        uint64_t stagedBytes = 0;
        std::string data;  ///< what follows the staged bytes
    };

    /// Stages what is in memory and makes `changes`, as one database transaction.
    Reason stageThen(const std::vector<Database::Work>& changes);
    void stage(Upload& upload);
    Reason activate(const Upload& upload);

    Database& database_;
    unsigned maxChanges_;
    Reason doom_ = Reason::none;
    std::vector<Database::Work> changes_;
    std::vector<Upload> uploads_;
    size_t firstUnstaged_ = 0;
    size_t unstagedBytes_ = 0;
    bool takesData_ = false;
};

/// Makes the active backup of a name inactive. False when there is none. With an owner, only a
/// backup of that owner counts.
bool deactivateBackup(Database& database, const NewObject& name, const std::string& owner);
