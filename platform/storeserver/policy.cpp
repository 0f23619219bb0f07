// The one policy set. The server keeps every version for good, so the numeric values of the copy
// groups have no effect here; they differ from each other so that a client's mix-up shows.
#include "client.h"
#include "nodes.h"

namespace {

// clang-format off
enum class Item : uint16_t {
    domainName = 2010, policySetName = 2020, activationDate = 2030, defaultClassName = 2040,
    defaultClassNumber = 2050, gracePeriodNumber = 2060, value2070 = 2070, value2080 = 2080,

    managementClass = 3000, className = 3010, classNumber = 3020, description = 3030,
    technique = 3040,

    backupGroup = 4000, archiveGroup = 4001, groupName = 4010, groupNumber = 4020,
    value4030 = 4030, value4040 = 4040, value4050 = 4050, value4060 = 4060, value4070 = 4070,
    value4080 = 4080, serialization = 4090, mode = 4100, destination = 4110,
};
// clang-format on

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

// An item is its length, its type and its data, which may be further items.
std::string item(Item type, std::string_view data) {
    be16 head[2] = {static_cast<uint16_t>(sizeof head + data.size()), static_cast<uint16_t>(type)};
    return std::string(asText(bytesOf(head))).append(data);
}

template <PlainRecord Number>
std::string valueItem(Item type, Number value) {
    return item(type, asText(bytesOf(value)));
}

std::string copyGroupItems(const Client& client, std::string_view name, uint32_t number,
                           std::string_view destination) {
    std::string items = item(Item::groupName, client.encoded(name));
    items += valueItem<be32>(Item::groupNumber, number);
    items += valueItem<be16>(Item::value4030, 30);
    items += valueItem(Item::serialization, kStatic);
    items += valueItem(Item::mode, kModified);
    items += item(Item::destination, client.encoded(destination));
    return items;
}

std::string backupGroupItems(const Client& client, const ManagementClass& one) {
    std::string items = copyGroupItems(client, "BACKUPS", one.backupGroup, one.destination);
    items += valueItem<be16>(Item::value4040, 40);
    items += valueItem<be16>(Item::value4050, 50);
    items += valueItem<be16>(Item::value4060, 60);
    // The highest of these draws the directories, and the default class has it.
    items += valueItem<be16>(Item::value4070, &one == kClasses ? 70 : 65);
    return items;
}

std::string archiveGroupItems(const Client& client, const ManagementClass& one) {
    return copyGroupItems(client, "ARCHIVES", one.archiveGroup, one.destination) +
           valueItem<be16>(Item::value4080, 80);
}

std::string classItems(const Client& client, const ManagementClass& one) {
    std::string items = item(Item::className, client.encoded(one.name));
    items += valueItem<be32>(Item::classNumber, one.number);
    items += item(Item::description, client.encoded(one.description));
    items += valueItem(Item::technique, kNoSpaceManagement);
    if (one.backupGroup != 0) items += item(Item::backupGroup, backupGroupItems(client, one));
    if (one.archiveGroup != 0) items += item(Item::archiveGroup, archiveGroupItems(client, one));
    return items;
}

std::string policyItems(const Client& client) {
    std::string items = item(Item::domainName, client.encoded("EVERYONE"));
    items += item(Item::policySetName, client.encoded("CURRENT"));
    items += valueItem(Item::activationDate, kActivated);
    items += item(Item::defaultClassName, client.encoded(kClasses[0].name));
    items += valueItem<be32>(Item::defaultClassNumber, kDefaultNumber);
    items += valueItem<be32>(Item::gracePeriodNumber, kGracePeriodNumber);
    items += valueItem<be16>(Item::value2070, 7);
    items += valueItem<be16>(Item::value2080, 8);
    for (const ManagementClass& one : kClasses) {
        items += item(Item::managementClass, classItems(client, one));
    }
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
