// The one policy set. The server keeps every version for good, so the numeric values of the copy
// groups have no effect here; they differ from each other so that a client's mix-up shows.
#include "client.h"
#include "nodes.h"

namespace {

struct ManagementClass {
    uint32_t number;
    std::string_view name;
    std::string_view description;
    uint32_t backupGroup;  // 0: the class has none
    uint32_t archiveGroup;
    std::string_view destination;
};

// The first class is the default one, which a client also knows by kDefaultNumber.
constexpr ManagementClass kClasses[] = {
    {11, "ORDINARY", "Backups and archives", 101, 201, "MAIN"},
    {12, "LONGTERM", "Backups and archives, kept apart", 102, 202, "VAULT"},
    {13, "BACKUPONLY", "Backups only", 103, 0, "MAIN"},
    {14, "ARCHIVEONLY", "Archives only", 0, 204, "MAIN"},
};
constexpr uint32_t kDefaultNumber = 1;
constexpr uint32_t kGracePeriodNumber = 2;
constexpr Date kActivated = {2000 >> 8, 2000 & 0xFF, 1, 2, 3, 4, 5};

constexpr uint8_t kNoSpaceManagement = 3;
constexpr uint8_t kStatic = 1;
constexpr uint8_t kModified = 1;

// clang-format off
enum ItemType : uint16_t {
    kDomainName = 2010, kSetName = 2020, kActivationDate = 2030, kDefaultClassName = 2040,
    kDefaultClassNumber = 2050, kGraceClassNumber = 2060,
    kClass = 3000, kClassName = 3010, kClassNumber = 3020, kDescription = 3030, kTechnique = 3040,
    kBackupGroup = 4000, kArchiveGroup = 4001, kGroupName = 4010, kGroupNumber = 4020,
    kSerialization = 4090, kMode = 4100, kDestination = 4110,
};
// clang-format on

// An item is its length, its type and its data, which may be further items.
std::string item(uint16_t type, std::string_view data) {
    be16 head[2] = {static_cast<uint16_t>(sizeof head + data.size()), type};
    return std::string(asText(bytesOf(head))).append(data);
}

template <PlainRecord Number>
std::string valueItem(uint16_t type, Number value) {
    return item(type, asText(bytesOf(value)));
}

std::string copyGroupItems(const Client& client, std::string_view name, uint32_t number,
                           std::string_view destination) {
    return item(kGroupName, client.encoded(name)) + valueItem<be32>(kGroupNumber, number) +
           valueItem<be16>(4030, 30) + valueItem(kSerialization, kStatic) +
           valueItem(kMode, kModified) + item(kDestination, client.encoded(destination));
}

std::string classItems(const Client& client, const ManagementClass& one) {
    std::string items = item(kClassName, client.encoded(one.name)) +
                        valueItem<be32>(kClassNumber, one.number) +
                        item(kDescription, client.encoded(one.description)) +
                        valueItem(kTechnique, kNoSpaceManagement);
    if (one.backupGroup != 0) {
        // The highest value 4070 draws the directories, and the default class has it.
        uint16_t last = &one == kClasses ? 70 : 65;
        items +=
            item(kBackupGroup, copyGroupItems(client, "BACKUPS", one.backupGroup, one.destination) +
                                   valueItem<be16>(4040, 40) + valueItem<be16>(4050, 50) +
                                   valueItem<be16>(4060, 60) + valueItem<be16>(4070, last));
    }
    if (one.archiveGroup != 0) {
        items += item(kArchiveGroup,
                      copyGroupItems(client, "ARCHIVES", one.archiveGroup, one.destination) +
                          valueItem<be16>(4080, 80));
    }
    return items;
}

std::string policyItems(const Client& client) {
    std::string items = item(kDomainName, client.encoded("EVERYONE")) +
                        item(kSetName, client.encoded("CURRENT")) +
                        valueItem(kActivationDate, kActivated) +
                        item(kDefaultClassName, client.encoded(kClasses[0].name)) +
                        valueItem<be32>(kDefaultClassNumber, kDefaultNumber) +
                        valueItem<be32>(kGraceClassNumber, kGracePeriodNumber) +
                        valueItem<be16>(2070, 7) + valueItem<be16>(2080, 8);
    for (const ManagementClass& one : kClasses) items += item(kClass, classItems(client, one));
    return items;
}

}  // namespace

void queryPolicySet(Client& client) {
    std::string node = client.text(client.wire.fixedPart<OneField>().content);
    if (!findNode(client.settings.directory, node)) return client.finish(Reason::noMatch);
    Fields fields;
    OneField fixed{fields.add(policyItems(client))};
    client.wire.send(VerbType::psQryResp, fixed, fields);
    client.finish(Reason::none);
}

bool isBinding(Repository repository, uint32_t managementClass, uint32_t copyGroup) {
    if (managementClass == kDefaultNumber) managementClass = kClasses[0].number;
    for (const ManagementClass& one : kClasses) {
        uint32_t group = repository == Repository::backup ? one.backupGroup : one.archiveGroup;
        if (one.number == managementClass) return group != 0 && group == copyGroup;
    }
    return false;
}
