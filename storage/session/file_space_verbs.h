// The verbs that register, update, delete and ask for file spaces. The first three are each a whole
// transaction, and give the server's reason when it aborts.
#pragma once

#include <optional>
#include <string_view>

#include "session/object_verbs.h"

/// The number that no file space has.
inline constexpr uint32_t NULL_FSID = 0;

inline constexpr size_t kMaxFsNameLength = 1024;

struct FsQryRespVerb {
    static constexpr VerbType kType = VerbType::fsQryResp;
    VerbHeader header;
    VarFieldDesc name;
    be32 number;
    VarFieldDesc type;
    VarFieldDesc information;
    uint8_t drive;
    be16 attributeWord;
    nfDate firstDate;
    nfDate secondDate;
    be64 occupancy;
    be64 capacity;
};
static_assert(sizeof(FsQryRespVerb) == 53);

/// What the library keeps of a file space.
struct FsTentry {
    uint32_t number;
    char name[kMaxFsNameLength + 1];
    char type[16];  ///< cut to fit
    uint8_t drive;  ///< 0 or '/'
    uint16_t attributeWord;
    nfDate firstDate;
    nfDate secondDate;
    uint8_t informationHead[8];
    void* attachedBlock;  ///< from malloc, or null; freed with the table
    /// The server's name is longer: `name` holds only its first kMaxFsNameLength characters, or
    /// those before a NUL inside it, which may be the whole name of another file space. No lookup
    /// by name finds such an entry.
    bool nameIsCut;
};

struct FsRegistration {
    std::string_view name;
    std::string_view type;
    Bytes information;
    uint8_t drive;
    uint16_t attributeWord;
    uint64_t capacity;
    uint64_t occupancy;
};

/// What is absent travels as zeroes.
struct FsUpdate {
    uint16_t actions;
    std::optional<std::string_view> name;
    std::optional<std::string_view> type;
    std::optional<Bytes> information;
    std::optional<uint64_t> capacity;
    std::optional<uint64_t> occupancy;
    std::optional<uint8_t> drive;
};

/// NULL_FSID, a name longer than kMaxFsNameLength or more than fits a verb gives 109, unsent.
int cuFSAdd(Session& session, const FsRegistration& space);
int cuFSUpd(Session& session, uint32_t fsId, const FsUpdate& update);
int cuFSDel(Session& session, uint32_t fsId, Repository repository);

/// Begins a transaction and sends the query. Its responses must be read up to the server's EndTxn.
int cuFSQry(Session& session, std::string_view node, std::string_view pattern);

/// How much of a response its reader wants.
enum class FsFields { none, allButName, all };

/// Reads the next file space of a query. Gives 121 at the end of the list, 2 when the list was
/// empty, or the server's reason. File spaces on other systems' drives are passed over. A
/// response that cannot be used gives 136 and ends the list.
int cuGetFSQryResp(Session& session, FsTentry& entry, FsFields wanted = FsFields::all);

/// Hands `code` back, having read the rest of a response list behind the verb last received, of
/// type `received`; a connection lost on the way is the result instead. The next transaction would
/// take the list's EndTxn for its own vote.
int abandonFsList(Session& session, int code, VerbType received = VerbType::fsQryResp);
