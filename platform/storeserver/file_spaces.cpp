// Adds, updates, deletes and lists a node's file spaces.
#include "client.h"

namespace {

void setColumn(Client& client, uint32_t fileSpace, const std::string& column, Value value) {
    client.database.change("UPDATE file_space SET " + column + " = ? WHERE id = ?",
                           {value, fileSpace});
}

void sendFileSpace(Client& client, Row row) {
    Fields fields;
    FsQryResp response{
        .name = fields.add(client.encoded(row.bytes())),
        .fileSpace = row.number(),
        .type = fields.add(client.encoded(row.bytes())),
        .information = fields.add(row.bytes()),
        .drive = static_cast<uint8_t>(row.number()),
        .attributes = row.number(),
        .registered = row.date(),
        .updated = row.date(),
        .occupancy = row.number(),
        .capacity = row.number(),
    };
    client.wire.send(VerbType::fsQryResp, response, fields);
}

}  // namespace

void addFileSpace(Client& client) {
    auto request = client.wire.fixedPart<FsAdd>();
    std::string name = client.text(request.name);
    std::string type = client.text(request.type);
    std::string information = client.wire.field(request.information);
    client.transaction->add([=, &client] {
        Date now = currentDate();
        bool added =
            !name.empty() &&
            client.database.change(
                "INSERT OR IGNORE INTO file_space VALUES(NULL, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {client.node, name, type, information, request.drive, request.attributes, now, now,
                 request.occupancy, request.capacity}) > 0;
        return added ? Reason::none : Reason::notAllowed;
    });
}

void updateFileSpace(Client& client) {
    constexpr uint16_t kKnown =
        FsUpd::kType | FsUpd::kInformation | FsUpd::kOccupancy | FsUpd::kCapacity;
    auto request = client.wire.fixedPart<FsUpd>();
    uint16_t actions = request.actions;
    std::string type = actions & FsUpd::kType ? client.text(request.type) : "";
    std::string information =
        actions & FsUpd::kInformation ? client.wire.field(request.information) : "";
    if (actions & ~kKnown) client.transaction->doom(Reason::notAllowed);
    client.transaction->add([=, &client] {
        uint32_t fileSpace = request.fileSpace;
        if (Reason refusal = client.checkFileSpace(fileSpace); refusal != Reason::none) {
            return refusal;
        }
        if (actions & FsUpd::kType) setColumn(client, fileSpace, "type", type);
        if (actions & FsUpd::kInformation) setColumn(client, fileSpace, "information", information);
        if (actions & FsUpd::kOccupancy) {
            setColumn(client, fileSpace, "occupancy", request.occupancy);
        }
        if (actions & FsUpd::kCapacity) setColumn(client, fileSpace, "capacity", request.capacity);
        setColumn(client, fileSpace, "updated", currentDate());
        return Reason::none;
    });
}

// Deleting the backups or the archives leaves the file space itself registered.
void deleteFileSpace(Client& client) {
    auto request = client.wire.fixedPart<FsDel>();
    client.transaction->add([request, &client] {
        if (Reason refusal = client.checkFileSpace(request.fileSpace); refusal != Reason::none) {
            return refusal;
        }
        switch (request.repository) {
            case Repository::all:
                client.database.change("DELETE FROM file_space WHERE id = ?", {request.fileSpace});
                return Reason::none;
            case Repository::archive:
            case Repository::backup:
                client.database.change("DELETE FROM object WHERE file_space = ? AND repository = ?",
                                       {request.fileSpace, request.repository});
                return Reason::none;
        }
        return Reason::notAllowed;
    });
}

void queryFileSpaces(Client& client) {
    auto request = client.wire.fixedPart<FsQry>();
    std::string pattern = client.text(request.pattern);
    if (client.text(request.node) != client.node) return client.finish(Reason::notAllowed);
    client.finish(client.database.read([&] {
        size_t found = client.database.query(
            "SELECT name, id, type, information, drive, attributes, registered, updated, occupancy,"
            " capacity FROM file_space WHERE node = ? AND matches(?, name) ORDER BY id",
            {client.node, pattern}, [&](Row row) {
                sendFileSpace(client, row);
                return client.wire.isOpen();
            });
        return found > 0 ? Reason::none : Reason::noMatch;
    }));
}
