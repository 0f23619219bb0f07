// Inserts and deletes objects. A backup is never removed: a newer version or a delete makes it
// inactive.
#include "client.h"

namespace {

NewObject named(Client& client, Repository repository, const ObjectName& name) {
    return {.repository = repository,
            .fileSpace = name.fileSpace,
            .type = name.type,
            .high = client.wire.field(name.high),
            .low = client.wire.field(name.low)};
}

// What is wrong with an insert is found at once, so that the next Confirm can stop the data.
template <typename Insert>
void insertObject(Client& client, Repository repository, const Insert& request, Field description) {
    NewObject object = named(client, repository, request.head.name);
    object.copyGroup = request.head.copyGroup;
    object.managementClass = request.head.managementClass;
    object.owner = client.text(request.head.owner);
    object.description = client.wire.field(description);
    object.information = client.wire.field(request.information);
    object.estimate = request.estimate;
    object.inserted = currentDate();

    bool mayOwn = client.owner.empty() || client.owner == object.owner;
    if (!mayOwn || !isBinding(repository, object.managementClass, object.copyGroup)) {
        client.transaction->doom(Reason::notAllowed);
    }
    client.transaction->doom(
        client.database.read([&] { return client.checkFileSpace(object.fileSpace); }));
    client.transaction->insert(std::move(object));
}

}  // namespace

void insertBackup(Client& client) {
    insertObject(client, Repository::backup, client.wire.fixedPart<BackIns>(), {});
}

void insertArchive(Client& client) {
    auto request = client.wire.fixedPart<ArchIns>();
    insertObject(client, Repository::archive, request, request.description);
}

void deleteBackup(Client& client) {
    NewObject name = named(client, Repository::backup, client.wire.fixedPart<BackDel>().name);
    client.transaction->add([name, &client] {
        if (Reason refusal = client.checkFileSpace(name.fileSpace); refusal != Reason::none) {
            return refusal;
        }
        return deactivateBackup(client.database, name, client.owner) ? Reason::none
                                                                     : Reason::noMatch;
    });
}

void deleteArchive(Client& client) {
    auto id = client.wire.fixedPart<be64>();
    client.transaction->add([id, &client] {
        if (!client.reaches(Repository::archive, id)) return Reason::noMatch;
        client.database.change("DELETE FROM object WHERE id = ?", {id});
        return Reason::none;
    });
}
