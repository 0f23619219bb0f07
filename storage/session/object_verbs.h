// The verbs that store, delete and ask for objects. The caller begins the transaction. A
// file-space, class or copy-group number of 0, or more than fits a verb, gives 109 and nothing is
// sent.
#pragma once

#include <string_view>

#include "session/session.h"

/// Other values pass through as well.
enum class ObjectType : uint8_t { file = 1, directory = 2 };

enum class ObjectState : uint8_t { active = 1, inactive = 2, any = 255 };

enum class MountWait : uint8_t { no = 1, yes = 2 };

enum class Repository : uint8_t {
    all = 1,
    archive = 10,
    backup = 11,
    anyMatch = 12,
    disasterBackup = 13,
};

/// For traces; "???" for a code without a name.
const char* repositoryName(Repository repository);

/// How many characters of a file's or a directory's low-level name, namely its leading "/", are
/// counted in the high-level field of a verb.
inline constexpr uint16_t slashHack = 1;

/// The name of an object; in a query its two parts are patterns.
struct ObjectName {
    uint32_t fsId;
    ObjectType type;
    std::string_view highLevel;
    std::string_view lowLevel;
};

struct ObjectInsert {
    ObjectName name;
    uint32_t mgmtClass;
    uint32_t copyGroup;
    std::string_view owner;
    std::string_view description;  ///< of an archive only
    Bytes information;             ///< the network attribute block
    uint64_t sizeEstimate;
    MountWait mountWait;
};

struct DateRange {
    nfDate from;
    nfDate to;
};

struct ObjectQuery {
    std::string_view node;
    ObjectName name;
    std::string_view owner;  ///< a pattern; empty for any owner
    uint32_t selectors[2] = {0, 0};
    uint8_t flag = 1;
};

int cuArchIns(Session& session, const ObjectInsert& object);
int cuBackIns(Session& session, const ObjectInsert& object);

int cuArchDel(Session& session, uint64_t objectId);
int cuBackDel(Session& session, const ObjectName& name, uint32_t copyGroup);

/// The responses, and the server's EndTxn after them, are the caller's to read.
int cuArchQry(Session& session, const ObjectQuery& query, const DateRange& inserted,
              const DateRange& expires, std::string_view descriptionPattern);
int cuBackQry(Session& session, const ObjectQuery& query, ObjectState state);
int cuBackActiveQry(Session& session, uint32_t fsId, ObjectType type);
