// Lists backups and archives by name, and the versions of one name from the oldest on.
#include "client.h"

namespace {

constexpr Date kNever = {0xFF, 0xFF};  // when an object expires here
constexpr uint8_t kMediaClass = 1;

// The conditions of a query with their parameters. The texts must outlive it.
struct Selection {
    std::string conditions = "1";
    std::vector<Value> values;

    void require(const std::string& condition, Value value) {
        conditions += " AND " + condition;
        values.push_back(value);
    }

    // A name without wildcards is looked up in the index.
    void requireMatch(const std::string& column, const std::string& pattern) {
        bool wild = pattern.find_first_of({kAnyString, kAnyByte}) != std::string::npos;
        require(wild ? "matches(?, " + column + ")" : column + " = ?", pattern);
    }
};

// What all three responses are made from. The description is not among the fields yet.
struct Found {
    Fields fields;
    ResponseHead head;
    Field information;
    ObjectState state;
    Date inserted;
    std::string_view description;
};

Found readFound(const Client& client, Row row) {
    Found found{};
    Fields& fields = found.fields;
    ObjectHead& object = found.head.object;
    object.name = {row.number(), static_cast<uint8_t>(row.number()), fields.add(row.bytes()),
                   fields.add(row.bytes())};
    object.copyGroup = row.number();
    object.managementClass = row.number();
    object.owner = fields.add(client.encoded(row.bytes()));
    found.head.id = row.number();
    found.head.estimate = row.number();
    found.head.mediaClass = kMediaClass;
    found.information = fields.add(row.bytes());
    found.state = static_cast<ObjectState>(row.number());
    found.inserted = row.date();
    found.description = row.bytes();
    return found;
}

using Responder = void (*)(Connection&, Found&);

void sendBackup(Connection& wire, Found& found) {
    wire.send(VerbType::backQryResp,
              BackQryResp{found.head, found.state, found.inserted, kNever, 0, found.information},
              found.fields);
}

void sendActiveBackup(Connection& wire, Found& found) {
    const ObjectHead& object = found.head.object;
    wire.send(VerbType::backActiveQryResp,
              BackActiveQryResp{object.name.high, object.name.low, object.copyGroup,
                                object.managementClass, object.owner, found.inserted, 0,
                                found.information},
              found.fields);
}

void sendArchive(Connection& wire, Found& found) {
    Field description = found.fields.add(found.description);
    wire.send(VerbType::archQryResp,
              ArchQryResp{found.head, found.inserted, kNever, description, 0, found.information},
              found.fields);
}

void list(Client& client, uint32_t fileSpace, Selection selection, Responder respond) {
    selection.require("file_space = ?", fileSpace);
    selection.require("state <> ?", ObjectState::staged);
    selection.require("? IN (owner, x'')", client.owner);
    client.finish(client.database.read([&] {
        if (Reason refusal = client.checkFileSpace(fileSpace); refusal != Reason::none) {
            return refusal;
        }
        size_t count = client.database.query(
            "SELECT file_space, type, high, low, copy_group, class, owner, id, estimate,"
            " information, state, inserted, description FROM object WHERE " +
                selection.conditions + " ORDER BY high, low, id",
            selection.values, [&](Row row) {
                Found found = readFound(client, row);
                respond(client.wire, found);
                return client.wire.isOpen();
            });
        return count > 0 ? Reason::none : Reason::noMatch;
    }));
}

void listByPattern(Client& client, const QueryHead& head, Selection selection, Responder respond) {
    if (client.text(head.node) != client.node) return client.finish(Reason::notAllowed);
    std::string high = client.wire.field(head.pattern.high);
    std::string low = client.wire.field(head.pattern.low);
    std::string owner = client.text(head.owner);
    selection.require("type = ?", head.pattern.type);
    selection.requireMatch("high", high);
    selection.requireMatch("low", low);
    selection.requireMatch("owner", owner);
    list(client, head.pattern.fileSpace, std::move(selection), respond);
}

}  // namespace

void queryBackups(Client& client) {
    auto request = client.wire.fixedPart<BackQry>();
    Selection selection;
    selection.require("repository = ?", Repository::backup);
    if (request.state == ObjectState::active || request.state == ObjectState::inactive) {
        selection.require("state = ?", request.state);
    }
    listByPattern(client, request.head, std::move(selection), sendBackup);
}

void queryActiveBackups(Client& client) {
    auto request = client.wire.fixedPart<BackActiveQry>();
    Selection selection;
    selection.require("repository = ?", Repository::backup);
    selection.require("type = ?", request.type);
    selection.require("state = ?", ObjectState::active);
    list(client, request.fileSpace, std::move(selection), sendActiveBackup);
}

void queryArchives(Client& client) {
    auto request = client.wire.fixedPart<ArchQry>();
    std::string description = client.wire.field(request.description);
    if (request.expiresFrom > kNever || request.expiresTo < kNever) {
        return client.finish(Reason::noMatch);
    }
    Selection selection;
    selection.require("repository = ?", Repository::archive);
    selection.require("inserted >= ?", request.insertedFrom);
    selection.require("inserted <= ?", request.insertedTo);
    if (!description.empty()) selection.requireMatch("description", description);
    listByPattern(client, request.head, std::move(selection), sendArchive);
}
