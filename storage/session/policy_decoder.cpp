// Turns the server's policy data, a tree of typed items, into a policy set. An item of a type that
// is not known at its level is passed over.
#include <algorithm>

#include "common/text.h"
#include "messages/session.h"
#include "services/code_set.h"
#include "services/pool.h"
#include "services/return_codes.h"
#include "services/trace.h"
#include "session/policy_query.h"

namespace {

// Reads the items of a policy reply in one pass and builds the set in its header's pool.
// decodeItems takes one item after another and gives it to the decodeItem overload for the record
// being filled. Class and copy-group items contain items themselves, so their cases create a
// record and call decodeItems again. The first nonzero code ends the walk at every level and
// leaves a partial set, which the caller drops with the pool. Once the walk is done,
// makeOwnClasses adds the classes that need the complete list.
enum class ItemType : uint16_t {
    domainName = 2010,
    policySetName = 2020,
    activationDate = 2030,
    defaultClassName = 2040,
    defaultClassNumber = 2050,
    gracePeriodNumber = 2060,
    value2070 = 2070,
    value2080 = 2080,

    mgmtClass = 3000,
    className = 3010,
    classNumber = 3020,
    description = 3030,
    technique = 3040,
    value3050 = 3050,
    flag = 3060,
    text3070 = 3070,

    backupGroup = 4000,
    archiveGroup = 4001,
    groupName = 4010,
    groupNumber = 4020,
    value4030 = 4030,
    value4040 = 4040,
    value4050 = 4050,
    value4060 = 4060,
    value4070 = 4070,
    value4080 = 4080,
    serialization = 4090,
    mode = 4100,
    destination = 4110,
};

/// Heads an item; its data follows.
struct PsItem {
    be16 length;  ///< with this head
    be16 type;
};

/// The set that is being filled, and the code set of its texts.
struct Target {
    PolHdr& policy;
    uint8_t codeSet;
};

// Gives null when the pool has no memory, which the callers must check. The records hold just
// numbers and pointers, so they can vanish with the pool without a destructor.
template <typename Record>
Record* pooledCopy(const PolHdr& policy, const Record& record) {
    Record* copy = mpAllocZeroed<Record>(policy.pool);
    if (copy) *copy = record;
    return copy;
}

int storeText(const Target& target, Bytes data, const char*& field) {
    // The extra byte is for the closing null, which the conversion below leaves out of its span.
    // `field` is set last and so keeps its default if there is no memory. A repeated item replaces
    // the pointer, and the earlier text stays in the pool until the set is destroyed.
    auto* text = static_cast<char*>(mpAlloc(target.policy.pool, data.size() + 1));
    if (!text) return rc::kNoMemory;
    copyText({text, data.size() + 1}, asText(data));
    Cvt2ClientCS(target.codeSet, std::span(text, data.size()));
    field = text;
    return 0;
}

/// Stores an item whose data is one `Wire` value.
template <typename Wire, typename Field>
int store(Bytes data, Field& field) {
    ByteReader reader(data);
    field = reader.read<Wire>();
    // Data shorter than `Wire` is refused, and bytes beyond it are ignored. The field has been
    // assigned by then, which does no harm because a failed set is dropped.
    return reader.ok() ? 0 : rc::kProtocolViolation;
}

// The record type selects the overload, and with it the item types that count at that level. A
// groupName directly inside a class, for example, is passed over.
int decodeItem(const Target& target, ItemType type, Bytes data, CopyGroup& group);
int decodeItem(const Target& target, ItemType type, Bytes data, MgmtClass& mgmtClass);
int decodeItem(const Target& target, ItemType type, Bytes data, PolHdr& policy);

template <typename Record>
int decodeItems(const Target& target, Bytes items, Record& record) {
    ByteReader reader(items);
    while (reader.remaining() > 0) {
        auto head = reader.read<PsItem>();
        // The length includes the 4 bytes of the head, so an item with a be32 has length 8, and 4
        // means no data. Anything smaller would make the subtraction below wrap around to a huge
        // size.
        if (head.length < sizeof head) return rc::kProtocolViolation;
        // Moves the reader past the data whatever the type is, which is how unknown items are
        // skipped.
        Bytes data = reader.take(head.length - sizeof head);
        if (!reader.ok()) return rc::kProtocolViolation;
        // The enum has a fixed underlying type, so a number without an enumerator is a valid value
        // and ends in the default case.
        if (int code = decodeItem(target, ItemType{head.type.get()}, data, record)) return code;
    }
    return 0;
}

// A value that comes twice is overwritten, so the last one counts.
int decodeItem(const Target& target, ItemType type, Bytes data, CopyGroup& group) {
    switch (type) {
        case ItemType::groupName: return storeText(target, data, group.name);
        case ItemType::groupNumber: return store<be32>(data, group.number);
        case ItemType::value4030: return store<be16>(data, group.value4030);
        case ItemType::value4040: return store<be16>(data, group.value4040);
        case ItemType::value4050: return store<be16>(data, group.value4050);
        case ItemType::value4060: return store<be16>(data, group.value4060);
        case ItemType::value4070: return store<be16>(data, group.value4070);
        case ItemType::value4080: return store<be16>(data, group.value4080);
        case ItemType::serialization: return store<uint8_t>(data, group.serialization);
        case ItemType::mode: return store<uint8_t>(data, group.mode);
        case ItemType::destination: return storeText(target, data, group.destination);
        default: return 0;
    }
}

int decodeGroup(const Target& target, Bytes items, CopyGroup*& group) {
    // Attached to the class before its items are read, so even a group without items makes a
    // second one of its kind noticeable.
    group = pooledCopy(target.policy, CopyGroup{});
    return group ? decodeItems(target, items, *group) : rc::kNoMemory;
}

int refuse(Message<> reason, int code) {
    trNlsLogPrintf(tr::kPolicy, reason);
    return code;
}

int decodeItem(const Target& target, ItemType type, Bytes data, MgmtClass& mgmtClass) {
    PolHdr& policy = target.policy;
    switch (type) {
        case ItemType::className:
            // The maximum is taken as size_t to match the data size. It fits the 16-bit field
            // because an item's own length has 16 bits. The size is that of the text as sent,
            // before conversion.
            policy.longestClassName = std::max<size_t>(policy.longestClassName, data.size());
            return storeText(target, data, mgmtClass.name);
        case ItemType::classNumber: return store<be32>(data, mgmtClass.number);
        case ItemType::description: return storeText(target, data, mgmtClass.description);
        case ItemType::technique: return store<uint8_t>(data, mgmtClass.technique);
        case ItemType::value3050: return store<be16>(data, mgmtClass.value3050);
        case ItemType::flag:
            // Guards the read of the first byte. Values other than 1 count as false.
            if (data.empty()) return rc::kProtocolViolation;
            mgmtClass.flag = data[0] == 1;
            return 0;
        case ItemType::text3070: return storeText(target, data, mgmtClass.text3070);
        case ItemType::backupGroup:
            // A second group is refused rather than replacing the first, unlike the single values.
            if (mgmtClass.backupGroup) return refuse(msg::kTwoBackupGroups, rc::kTwoBackupGroups);
            policy.backupGroupsSeen = true;
            return decodeGroup(target, data, mgmtClass.backupGroup);
        case ItemType::archiveGroup:
            if (mgmtClass.archiveGroup) {
                return refuse(msg::kTwoArchiveGroups, rc::kTwoArchiveGroups);
            }
            policy.archiveGroupsSeen = true;
            return decodeGroup(target, data, mgmtClass.archiveGroup);
        default: return 0;
    }
}

int decodeClass(const Target& target, Bytes items) {
    PolHdr& policy = target.policy;
    // Each class is put at the head of the list: A, B and C sent in this order give C, B, A.
    MgmtClass* mgmtClass = pooledCopy(policy, MgmtClass{.next = policy.classList});
    if (!mgmtClass) return refuse(msg::kPolicyNoMemory, rc::kNoMemory);
    policy.classList = mgmtClass;
    // Has to keep step with the list, because psqGetMCList sizes its array by this count.
    ++policy.classCount;
    return decodeItems(target, items, *mgmtClass);
}

int decodeItem(const Target& target, ItemType type, Bytes data, PolHdr& policy) {
    switch (type) {
        case ItemType::domainName: return storeText(target, data, policy.domainName);
        case ItemType::policySetName: return storeText(target, data, policy.policySetName);
        case ItemType::activationDate: return store<nfDate>(data, policy.activationDate);
        case ItemType::defaultClassName: return storeText(target, data, policy.defaultClassName);
        case ItemType::defaultClassNumber: return store<be32>(data, policy.defaultClassNumber);
        case ItemType::gracePeriodNumber: return store<be32>(data, policy.gracePeriodNumber);
        case ItemType::value2070: return store<be16>(data, policy.value2070);
        case ItemType::value2080: return store<be16>(data, policy.value2080);
        case ItemType::mgmtClass: return decodeClass(target, data);
        default: return 0;
    }
}

/// Adds the three classes that the server does not send.
int makeOwnClasses(PolHdr& policy) {
    // Possible only after the walk, since the default's name and its class may arrive in either
    // order.
    const MgmtClass* model = findClass(policy, policy.defaultClassName);
    // If no default name was sent, the empty name could match a class that has no name either; the
    // second test rejects that match.
    if (!model || *model->name == '\0') return rc::kNoDefaultClass;
    // A shallow copy: it shares the copy groups and texts with the model, which is fine because
    // both live in the same pool.
    MgmtClass byDefault = *model;
    byDefault.number = policy.defaultClassNumber;
    byDefault.name = kDefaultClassName;
    // The copy is not part of the list and must not lead into it.
    byDefault.next = nullptr;

    // None of these three is linked into classList or counted, so psqGetMCList does not show them.
    policy.defaultClass = pooledCopy(policy, byDefault);
    policy.unknownClass = pooledCopy(policy, MgmtClass{.name = "<Unknown>"});
    policy.gracePeriodClass =
        pooledCopy(policy, MgmtClass{.number = policy.gracePeriodNumber, .name = kGracePeriodName});
    // One test is enough for the three allocations, as none of the results is used before it.
    bool complete = policy.defaultClass && policy.unknownClass && policy.gracePeriodClass;
    return complete ? 0 : rc::kNoMemory;
}

}  // namespace

int decodePolicySet(Bytes data, uint8_t codeSet, PolHdr& policy) {
    // Set before decoding, because class names only raise it. It starts at 14, the length of
    // "<Grace Period>", which also covers "DEFAULT" with 7 and "<Unknown>" with 9.
    policy.longestClassName = strlen(kGracePeriodName);
    // The header is passed twice: in the target, through which nested levels reach the pool and
    // the class list, and as the record of the outermost level.
    if (int code = decodeItems({policy, codeSet}, data, policy)) return code;
    return makeOwnClasses(policy);
}
