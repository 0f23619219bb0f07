// Stages object data and applies a transaction's changes.
#include "transaction.h"

#include <span>

namespace {

constexpr size_t kChunkSize = 1024 * 1024;

}  // namespace

Transaction::~Transaction() {
    if (uploads_.empty() || uploads_.front().id == 0) return;
    database_.write([this] {
        for (const Upload& upload : uploads_) {
            database_.change("DELETE FROM object WHERE id = ?", {upload.id});
        }
        return Reason::none;
    });
}

void Transaction::doom(Reason reason) {
    if (!isDoomed()) doom_ = reason;
}

void Transaction::add(Database::Work change) {
    takesData_ = false;
    if (changes_.size() >= maxChanges_) doom(Reason::notAllowed);
    if (!isDoomed()) changes_.push_back(std::move(change));
}

void Transaction::insert(NewObject object) {
    add([this, index = uploads_.size()] { return activate(uploads_[index]); });
    if (!isDoomed()) uploads_.push_back({std::move(object)});
    takesData_ = true;
}

bool Transaction::appendData(std::string_view data) {
    if (!takesData_ || isDoomed()) return takesData_;
    uploads_.back().data += data;
    unstagedBytes_ += data.size();
    if (unstagedBytes_ >= kChunkSize) doom(stageThen({}));
    return true;
}

Reason Transaction::commit() {
    if (!isDoomed()) doom(stageThen(changes_));
    if (!isDoomed()) uploads_.clear();
    return doom_;
}

Reason Transaction::stageThen(const std::vector<Database::Work>& changes) {
    std::span<Upload> unstaged = std::span(uploads_).subspan(firstUnstaged_);
    int64_t firstId = unstaged.empty() ? 0 : unstaged.front().id;
    Reason reason = database_.write([&] {
        for (Upload& upload : unstaged) stage(upload);
        for (const Database::Work& change : changes) {
            if (Reason refusal = change(); refusal != Reason::none) return refusal;
        }
        return Reason::none;
    });
    if (unstaged.empty()) return reason;

    if (reason != Reason::none) {
        // The ids that were rolled back are free for other clients again.
        for (Upload& upload : unstaged) upload.id = 0;
        unstaged.front().id = firstId;
    }
    // Only the last object can still grow.
    for (Upload& upload : unstaged.first(unstaged.size() - 1)) upload.data.shrink_to_fit();
    firstUnstaged_ = uploads_.size() - 1;
    unstagedBytes_ = 0;
    return reason;
}

void Transaction::stage(Upload& upload) {
    const NewObject& object = upload.object;
    if (upload.id == 0) {
        database_.change(
            "INSERT INTO object VALUES(NULL, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {object.fileSpace, object.repository, object.type, object.high, object.low,
             ObjectState::staged, object.copyGroup, object.managementClass, object.owner,
             object.description, object.information, object.estimate, object.inserted});
        upload.id = database_.lastInsertedId();
    }
    if (upload.data.empty()) return;
    database_.change("INSERT INTO chunk VALUES(?, ?, ?)",
                     {upload.id, upload.stagedBytes, upload.data});
    upload.stagedBytes += upload.data.size();
    upload.data.clear();
}

// The row is gone when its file space has been deleted meanwhile.
Reason Transaction::activate(const Upload& upload) {
    if (upload.object.repository == Repository::backup) {
        deactivateBackup(database_, upload.object, "");
    }
    size_t changed = database_.change("UPDATE object SET state = ? WHERE id = ?",
                                      {ObjectState::active, upload.id});
    return changed == 1 ? Reason::none : Reason::noMatch;
}

bool deactivateBackup(Database& database, const NewObject& name, const std::string& owner) {
    return database.change(
               "UPDATE object SET state = ? WHERE file_space = ? AND repository = ? AND type = ?"
               " AND high = ? AND low = ? AND state = ? AND ? IN (owner, x'')",
               {ObjectState::inactive, name.fileSpace, Repository::backup, name.type, name.high,
                name.low, ObjectState::active, owner}) > 0;
}
