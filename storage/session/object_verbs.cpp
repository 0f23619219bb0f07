// Builds the verbs that insert, delete and query objects.
#include "session/object_verbs.h"

#include <type_traits>

#include "messages/session.h"
#include "services/local_format.h"
#include "session/logged_steps.h"
#include "session/verb_builder.h"

namespace {

// Packs object names, attributes and search patterns into verbs and sends them over a session.
// Verbs with texts go through a VerbBuilder: each add call packs one text and gives back the
// descriptor that is stored in the fixed fields, and send() comes last. Both inserts share
// sendInsert, and the archive and backup queries share addQuery; all of them and cuBackDel split a
// name through addName. Verbs without texts go out through sendFixedVerb. Each cu function passes
// its result through logFailure with a message of its own.
struct NameFields {
    be32 fsId;
    ObjectType type;
    VarFieldDesc highLevel;
    VarFieldDesc lowLevel;
};

// The size check after it catches a field that is added, widened or padded, which would shift the
// ones behind it. The sum is 4 for the header, 13 for the name, 8 for the two numbers, 12 for
// three descriptors, 8 for the estimate and 2 single bytes: 47.
struct ArchInsVerb {
    static constexpr VerbType kType = VerbType::archIns;
    VerbHeader header;
    NameFields name;
    be32 copyGroup;
    be32 mgmtClass;
    VarFieldDesc owner;
    VarFieldDesc description;
    VarFieldDesc information;
    be64 sizeEstimate;
    uint8_t reserved;
    MountWait mountWait;
};
static_assert(sizeof(ArchInsVerb) == 47);

// The archive insert without the description, so one 4-byte descriptor less: 43 bytes.
struct BackInsVerb {
    static constexpr VerbType kType = VerbType::backIns;
    VerbHeader header;
    NameFields name;
    be32 copyGroup;
    be32 mgmtClass;
    VarFieldDesc owner;
    VarFieldDesc information;
    be64 sizeEstimate;
    uint8_t reserved;
    MountWait mountWait;
};
static_assert(sizeof(BackInsVerb) == 43);

struct ArchDelVerb {
    static constexpr VerbType kType = VerbType::archDel;
    VerbHeader header;
    be64 objectId;
};

struct BackDelVerb {
    static constexpr VerbType kType = VerbType::backDel;
    VerbHeader header;
    NameFields name;
    be32 copyGroup;
};
static_assert(sizeof(BackDelVerb) == 21);

// The part that archive and backup queries have in common, 29 bytes: a descriptor, the 13-byte
// name, two selectors and another descriptor.
struct QueryFields {
    VarFieldDesc node;
    NameFields name;
    be32 selectors[2];
    VarFieldDesc owner;
};

struct ArchQryVerb {
    static constexpr VerbType kType = VerbType::archQry;
    VerbHeader header;
    QueryFields query;
    uint8_t flag;
    DateRange inserted;
    DateRange expires;
    VarFieldDesc description;
    uint8_t reserved;
};
static_assert(sizeof(ArchQryVerb) == 67);

struct BackQryVerb {
    static constexpr VerbType kType = VerbType::backQry;
    VerbHeader header;
    QueryFields query;
    ObjectState state;
    uint8_t reserved;
    uint8_t flag;
    uint8_t reservedTail[7];
};
static_assert(sizeof(BackQryVerb) == 43);

struct BackActiveQryVerb {
    static constexpr VerbType kType = VerbType::backActiveQry;
    VerbHeader header;
    be32 fsId;
    ObjectType type;
};

// Values other than file and directory are allowed in ObjectType, and all of them are traced as
// "AGGR".
const char* nameOf(ObjectType type) {
    return type == ObjectType::file ? "FILE" : type == ObjectType::directory ? "DIR" : "AGGR";
}

// Prints by length because a view need not end with a null. An empty view may hold a null pointer,
// hence the "" in its place.
void traceText(const char* label, std::string_view text) {
    if (!tracing(tr::kVerbInfo)) return;
    trPrintf(tr::kVerbInfo, "  %s: '%.*s'\n", label, static_cast<int>(text.size()),
             text.empty() ? "" : text.data());
}

void traceName(const char* builder, const ObjectName& name) {
    trPrintf(tr::kVerbInfo, "%s: file space %u, type %s\n", builder, name.fsId, nameOf(name.type));
    traceText("high-level name", name.highLevel);
    traceText("low-level name", name.lowLevel);
}

void traceDates(const char* label, const DateRange& range) {
    // Spares the two conversions to local time when nothing would be printed.
    if (!tracing(tr::kVerbInfo)) return;
    DateText from = localText(range.from);
    DateText to = localText(range.to);
    trPrintf(tr::kVerbInfo, "  %s from %s %s to %s %s\n", label, from.date, from.time, to.date,
             to.time);
}

void traceQuery(const char* builder, const ObjectQuery& query) {
    traceName(builder, query.name);
    traceText("node", query.node);
    traceText("owner", query.owner);
}

// Inserts and deletes name one object exactly; queries send patterns.
enum class NameForm { exact, pattern };

/// The high-level field of a file or a directory ends with the "/" that begins its low-level name.
/// A pattern that lacks it is given one.
NameFields addName(VerbPacker& verb, const ObjectName& name, NameForm form) {
    auto add = [&](std::string_view part) {
        return form == NameForm::pattern ? verb.addRawPattern(part) : verb.add(part);
    };
    bool isPath = name.type == ObjectType::file || name.type == ObjectType::directory;
    bool hasSlash = name.lowLevel.starts_with('/');
    std::string_view lowLevel = name.lowLevel;

    // The order of the add calls matters. The "/" has to be packed right behind the high-level
    // text, because only the length of that descriptor is raised to take it in; the low-level text
    // may follow only then.
    VarFieldDesc highLevel = add(name.highLevel);
    // A file "/home" and "/a.txt" is sent as "/home/" and "a.txt". The pattern "/home" and "a*"
    // becomes "/home/" and "a*", while an exact name without the slash is sent as it stands, as
    // are names of other types.
    if (isPath && (hasSlash || form == NameForm::pattern)) highLevel.length += add("/").length;
    // The slash is already counted in the high-level field and would otherwise be sent twice.
    if (isPath && hasSlash) lowLevel.remove_prefix(slashHack);
    return {name.fsId, name.type, highLevel, add(lowLevel)};
}

QueryFields addQuery(VerbPacker& verb, const ObjectQuery& query) {
    // A braced list is evaluated from left to right, so the texts are packed in the order node,
    // high level, low level, owner.
    return {verb.addUpperText(query.node),
            addName(verb, query.name, NameForm::pattern),
            {query.selectors[0], query.selectors[1]},
            verb.addPattern(query.owner.empty() ? gStrOSAnyMatch : query.owner)};
}

// Works for both insert verbs, whose fields differ only in the description. It returns the code
// without logging it, since each caller has its own message.
template <typename Verb>
int sendInsert(Session& session, const char* builder, const ObjectInsert& object) {
    // Checked before the builder exists, so a refused insert leaves no half-built verb behind.
    if (object.name.fsId == 0 || object.mgmtClass == 0 || object.copyGroup == 0) {
        return rc::kInvalidArgument;
    }
    traceName(builder, object.name);
    trPrintf(tr::kVerbInfo, "  class %u, copy group %u, about %llu bytes, mount wait %s\n",
             object.mgmtClass, object.copyGroup,
             static_cast<unsigned long long>(object.sizeEstimate),
             object.mountWait == MountWait::yes ? "true" : "false");
    traceText("owner", object.owner);

    VerbBuilder<Verb> verb(session);
    verb->name = addName(verb, object.name, NameForm::exact);
    verb->copyGroup = object.copyGroup;
    verb->mgmtClass = object.mgmtClass;
    verb->owner = verb.addText(object.owner);
    // Has to be decided at compile time: BackInsVerb has no description member, so an ordinary if
    // would not compile. For a backup the caller's description is ignored.
    if constexpr (std::is_same_v<Verb, ArchInsVerb>) {
        traceText("description", object.description);
        verb->description = verb.add(object.description);
    }
    verb->information = verb.add(object.information);
    verb->sizeEstimate = object.sizeEstimate;
    verb->mountWait = object.mountWait;
    // The add calls return descriptors and no codes, so a failure while packing or sending can be
    // seen only here.
    return verb.send();
}

}  // namespace

const char* repositoryName(Repository repository) {
    switch (repository) {
        case Repository::all: return "ALL";
        case Repository::archive: return "ARCHIVE";
        case Repository::backup: return "BACKUP";
        case Repository::anyMatch: return "ANYMATCH";
        case Repository::disasterBackup: return "DISASTERBACKUP";
    }
    return "???";
}

int cuArchIns(Session& session, const ObjectInsert& object) {
    return logFailure(sendInsert<ArchInsVerb>(session, "cuArchIns", object), msg::kArchInsUnsent);
}

int cuBackIns(Session& session, const ObjectInsert& object) {
    return logFailure(sendInsert<BackInsVerb>(session, "cuBackIns", object), msg::kBackInsUnsent);
}

// The object number alone identifies an archived object, whereas cuBackDel needs the full name and
// the copy group.
int cuArchDel(Session& session, uint64_t objectId) {
    trPrintf(tr::kVerbInfo, "cuArchDel: object %llu\n", static_cast<unsigned long long>(objectId));
    return logFailure(sendFixedVerb(session, ArchDelVerb{.objectId = objectId}),
                      msg::kArchDelUnsent);
}

int cuBackDel(Session& session, const ObjectName& name, uint32_t copyGroup) {
    if (name.fsId == 0 || copyGroup == 0) {
        return logFailure(rc::kInvalidArgument, msg::kBackDelUnsent);
    }
    traceName("cuBackDel", name);
    trPrintf(tr::kVerbInfo, "  copy group %u\n", copyGroup);

    VerbBuilder<BackDelVerb> verb(session);
    verb->name = addName(verb, name, NameForm::exact);
    verb->copyGroup = copyGroup;
    return logFailure(verb.send(), msg::kBackDelUnsent);
}

int cuArchQry(Session& session, const ObjectQuery& query, const DateRange& inserted,
              const DateRange& expires, std::string_view descriptionPattern) {
    if (query.name.fsId == 0) return logFailure(rc::kInvalidArgument, msg::kArchQryUnsent);
    traceQuery("cuArchQry", query);
    traceText("description", descriptionPattern);
    traceDates("inserted", inserted);
    traceDates("expiring", expires);

    VerbBuilder<ArchQryVerb> verb(session);
    // The query texts are packed first and the description pattern last, after the fixed fields in
    // between are set.
    verb->query = addQuery(verb, query);
    verb->flag = query.flag;
    verb->inserted = inserted;
    verb->expires = expires;
    verb->description = verb.addRawPattern(descriptionPattern);
    return logFailure(verb.send(), msg::kArchQryUnsent);
}

int cuBackQry(Session& session, const ObjectQuery& query, ObjectState state) {
    if (query.name.fsId == 0) return logFailure(rc::kInvalidArgument, msg::kBackQryUnsent);
    traceQuery("cuBackQry", query);
    // Any state other than active and inactive is traced as "*"; the verb itself carries the value
    // unchanged.
    traceText("state", state == ObjectState::active     ? "A"
                       : state == ObjectState::inactive ? "I"
                                                        : "*");

    VerbBuilder<BackQryVerb> verb(session);
    verb->query = addQuery(verb, query);
    verb->state = state;
    verb->flag = query.flag;
    return logFailure(verb.send(), msg::kBackQryUnsent);
}

int cuBackActiveQry(Session& session, uint32_t fsId, ObjectType type) {
    if (fsId == 0) return logFailure(rc::kInvalidArgument, msg::kBackActiveQryUnsent);
    trPrintf(tr::kVerbInfo, "cuBackActiveQry: file space %u, type %s\n", fsId, nameOf(type));
    return logFailure(sendFixedVerb(session, BackActiveQryVerb{.fsId = fsId, .type = type}),
                      msg::kBackActiveQryUnsent);
}
