// The verbs as the server reads and writes them. Each structure is a fixed part behind the frame;
// the bytes that its Fields point to follow it.
#pragma once

#include <array>

#include "common/endian.h"

enum class VerbType : uint8_t {
    data = 7,
    confirm = 9,
    confirmResp = 10,
    archQryResp = 13,
    backQryResp = 14,
    authResult = 17,
    beginTxn = 18,
    endTxn = 19,
    signOff = 20,
    signOnAuth = 22,
    ping = 24,
    signOn = 26,
    signOnResp = 28,
    identify = 29,
    identifyResp = 30,
    archQry = 70,
    backQry = 71,
    objRtrv = 72,
    objRtrvPartial = 73,
    beginObjData = 80,
    endObjData = 81,
    partialObjData = 82,
    backActiveQry = 96,
    backActiveQryResp = 97,
    archDel = 136,
    archIns = 137,
    backDel = 140,
    backIns = 141,
    psQry = 160,
    psQryResp = 161,
    fsAdd = 176,
    fsUpd = 177,
    fsDel = 178,
    fsQry = 179,
    fsQryResp = 180,
    verUpd = 218,
};

struct Frame {
    be16 length;  ///< this frame included
    VerbType type;
    uint8_t marker;
};

inline constexpr uint8_t kFrameMarker = 0xA5;
inline constexpr size_t kLongestVerb = 32776;
inline constexpr size_t kLongestDataBody = 32764;

/// The size of a verb's frame and fixed part.
template <typename Fixed>
inline constexpr size_t kFixedSize = sizeof(Frame) + sizeof(Fixed);

/// A run of bytes, counted from the end of the fixed part.
struct Field {
    be16 offset;
    be16 length;
};

/// Year (two bytes), month, day, hour, minute, second. Dates sort as their bytes do.
using Date = std::array<uint8_t, 7>;

/// Why a transaction or an object is aborted.
enum class Reason : uint8_t { none, storeFailed, noMatch, clientAborted, notAllowed };

enum class Vote : uint8_t { commit = 1, abort };
enum class Answer : uint8_t { yes = 1, no };
enum class Repository : uint8_t { all = 1, archive = 10, backup = 11 };

/// A staged object has not been committed, and no verb shows it. Archives are always active.
enum class ObjectState : uint8_t { staged, active, inactive };

// Sign-on.

enum class CodeSet : uint8_t { ascii = 21, ebcdic };
enum class Compression : uint8_t { yes = 1, no, client };
enum class SignOnKind : uint8_t { changePassword = 3, ordinary };
enum class SignOnResult : uint8_t { accepted, passwordExpired = 2, unknownNode, notAllowed };

struct IdentifyResp {
    uint8_t serverKind;
    CodeSet codeSet;
    Date now;
    Field firstText, secondText;
    be16 version, release, level, subLevel;
    uint8_t capabilities[16];
};
static_assert(kFixedSize<IdentifyResp> == 45);

struct SignOn {
    uint8_t clientClass;
    Field platform;
    SignOnKind kind;
    uint8_t sessionType;
    Field node, owner;
    uint8_t administratorFlag;
    Field administratorText;
    uint8_t administratorBytes[2];
    uint8_t capabilities[16];
};
static_assert(kFixedSize<SignOn> == 42);

struct SignOnResp {
    Field serverName;
    SignOnResult result;
    Answer openRegistration;
    Compression compression;
    Answer otherSettings[4];
    uint8_t authentication;
    be16 maxObjects;
};
static_assert(kFixedSize<SignOnResp> == 18);

/// SignOnAuth, PSQry and PSQryResp.
struct OneField {
    Field content;
};

struct AuthResult {
    Date now;
    Answer authenticated;
};

struct VerUpd {
    Field currentPassword, newPassword;
};

// Transactions and objects.

struct EndTxn {
    Vote vote;
    Reason reason;
};

/// The "/" between the two parts of a name ends the high-level one.
struct ObjectName {
    be32 fileSpace;
    uint8_t type;
    Field high, low;
};

/// How inserts and query responses begin.
struct ObjectHead {
    ObjectName name;
    be32 copyGroup, managementClass;
    Field owner;
};

struct BackIns {
    ObjectHead head;
    Field information;
    be64 estimate;
    uint8_t reserved, mountWait;
};
static_assert(kFixedSize<BackIns> == 43);

struct ArchIns {
    ObjectHead head;
    Field description, information;
    be64 estimate;
    uint8_t reserved, mountWait;
};
static_assert(kFixedSize<ArchIns> == 47);

struct BackDel {
    ObjectName name;
    be32 copyGroup;
};
static_assert(kFixedSize<BackDel> == 21);

// Queries.

/// The two wildcards of a pattern, in either code set.
inline constexpr char kAnyString = 0x18;
inline constexpr char kAnyByte = 0x19;

struct QueryHead {
    Field node;
    ObjectName pattern;
    be32 selectors[2];
    Field owner;
};

struct BackQry {
    QueryHead head;
    ObjectState state;  ///< any value but active and inactive asks for both
    uint8_t reserved[9];
};
static_assert(kFixedSize<BackQry> == 43);

struct ArchQry {
    QueryHead head;
    uint8_t flag;
    Date insertedFrom, insertedTo, expiresFrom, expiresTo;
    Field description;
    uint8_t reserved;
};
static_assert(kFixedSize<ArchQry> == 67);

struct BackActiveQry {
    be32 fileSpace;
    uint8_t type;
};

struct ResponseHead {
    ObjectHead object;
    be64 id, estimate;
    uint8_t mediaClass;
};

struct BackQryResp {
    ResponseHead head;
    ObjectState state;
    Date inserted, expires;
    uint8_t reserved;
    Field information;
};
static_assert(kFixedSize<BackQryResp> == 66);

struct ArchQryResp {
    ResponseHead head;
    Date inserted, expires;
    Field description;
    uint8_t reserved;
    Field information;
};
static_assert(kFixedSize<ArchQryResp> == 69);

struct BackActiveQryResp {
    Field high, low;
    be32 copyGroup, managementClass;
    Field owner;
    Date inserted;
    uint8_t reserved;
    Field information;
};
static_assert(kFixedSize<BackActiveQryResp> == 36);

// Retrieval.

/// ObjRtrv lists object ids, ObjRtrvPartial lists Ranges.
struct ObjRtrv {
    Repository repository;
    uint8_t mountWait;
    Field entries;
};

/// Bytes of an object's stream. A length of 0 runs to the end.
struct Range {
    be64 id, offset, length;
};

struct EndObjData {
    be64 id;
    Reason reason;
};

// File spaces.

struct FsAdd {
    Field name, type, information;
    uint8_t drive;
    be16 attributes;
    be64 occupancy, capacity;
};
static_assert(kFixedSize<FsAdd> == 35);

/// Only what `actions` names has been filled in.
struct FsUpd {
    enum Action : uint16_t { kType = 2, kInformation = 4, kOccupancy = 32, kCapacity = 64 };

    be32 fileSpace;
    be16 actions;
    Field name, type, information;
    uint8_t drive;
    be64 occupancy, capacity;
};
static_assert(kFixedSize<FsUpd> == 39);

struct FsDel {
    be32 fileSpace;
    Repository repository;
};

struct FsQry {
    Field node, pattern;
};

struct FsQryResp {
    Field name;
    be32 fileSpace;
    Field type, information;
    uint8_t drive;
    be16 attributes;
    Date registered, updated;
    be64 occupancy, capacity;
};
static_assert(kFixedSize<FsQryResp> == 53);
