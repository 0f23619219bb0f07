// The server's responses to queries, turned into the application's records.
#include <algorithm>

#include "api/names.h"
#include "api/object_format.h"
#include "api/query.h"
#include "api/uint64_pair.h"
#include "common/text.h"
#include "services/trace.h"
#include "session/policy.h"
#include "session/transaction.h"
#include "session/verb_reader.h"

namespace {

// What the responses for archived objects and for backups begin with.
struct ObjectRespHead {
    VerbHeader header;
    be32 fsId;
    uint8_t objectType;
    VarFieldDesc highLevel;
    VarFieldDesc lowLevel;
    be32 copyGroup;
    be32 mgmtClass;
    VarFieldDesc owner;
    be64 id;
    be64 sizeEstimate;
    uint8_t mediaClass;
};

struct ArchQryRespVerb : ObjectRespHead {
    static constexpr VerbType kType = VerbType::archQryResp;
    nfDate stored;
    nfDate expires;
    VarFieldDesc description;
    uint8_t reserved;
    VarFieldDesc information;
};
static_assert(sizeof(ArchQryRespVerb) == 69);

struct BackQryRespVerb : ObjectRespHead {
    static constexpr VerbType kType = VerbType::backQryResp;
    uint8_t state;
    nfDate stored;
    nfDate expires;
    uint8_t reserved;
    VarFieldDesc information;
};
static_assert(sizeof(BackQryRespVerb) == 66);

struct BackActiveQryRespVerb {
    static constexpr VerbType kType = VerbType::backActiveQryResp;
    static constexpr uint32_t fsId = NULL_FSID;  // it is the query's, and not sent
    VerbHeader header;
    VarFieldDesc highLevel;
    VarFieldDesc lowLevel;
    be32 copyGroup;
    be32 mgmtClass;
    VarFieldDesc owner;
    nfDate stored;
    uint8_t reserved;
    VarFieldDesc information;
};
static_assert(sizeof(BackActiveQryRespVerb) == 36);

// How the trace names the steps of reading a response.
struct TraceLabels {
    const char* reader;
    const char* decoder;
    const char* sequence;
};

constexpr TraceLabels kArchiveLabels = {"apicuGetArchQryResp", "cuGetArchQryResp", "cuGetArchResp"};
constexpr TraceLabels kBackupLabels = {"apicuGetBackQryResp", "cuGetBackQryResp",
                                       "cuGetBackQryResp"};

int endOfList(VerbReader& verb, bool& ended) {
    ended = true;
    auto end = verb.fixed<EndTxnVerb>();
    if (!verb.ok()) return VRN_RC_PROTOCOL_ERROR;
    return end.vote == Vote::abort ? abortCode(end.reason) : VRN_RC_FINISHED;
}

int receiveResponse(ApiSessData& data, VerbReader& verb, VerbType wanted,
                    const TraceLabels& labels) {
    if (data.queryEnded) return VRN_RC_FINISHED;
    if (int code = verb.receive()) {
        trPrintf(tr::kApi, "%s: sessRecvVerb rc = %d\n", labels.reader, code);
        return code;
    }
    if (verb.type() == wanted) return VRN_RC_OK;
    if (verb.type() != VerbType::endTxn) {
        trPrintf(tr::kApi, "%s: Out of sequence verb received; EndTxn wanted\n", labels.sequence);
        // The rest of the list is not to be trusted, and its EndTxn must not meet the next
        // transaction. The list has ended only once that EndTxn is read: after a connection lost on
        // the way, every later call gives the failure, not the end of a list that may hold more.
        if (int code = cuFlushAfter(*data.session, verb.type(), VRN_RC_OK)) return code;
        data.queryEnded = true;
        return VRN_RC_PROTOCOL_ERROR;
    }
    int code = endOfList(verb, data.queryEnded);
    auto end = verb.fixed<EndTxnVerb>();
    if (end.vote == Vote::abort && end.reason != VRN_RC_NONE_FOUND) {
        trPrintf(tr::kApi, "%s: Server aborted txn, reason = %u\n", labels.decoder, end.reason);
    }
    return code;
}

// The slash that begins the low-level name travels as the last byte of the high-level field.
bool readName(VerbReader& verb, VarFieldDesc high, VarFieldDesc low, ApiObjName& name) {
    if (high.length < slashHack || low.offset < slashHack || low.length > VRN_MAX_LOW_LEVEL) {
        return false;
    }
    high.length -= slashHack;
    low.offset -= slashHack;
    low.length += slashHack;
    verb.rawText(high, name.highLevel);
    verb.rawText(low, name.lowLevel);
    return verb.ok();
}

// Reads the next response that the session's owner may see, and fills what all results have.
template <typename Verb, typename Result>
int readObject(ApiSessData& data, VerbReader& verb, const TraceLabels& labels, Verb& fields,
               Result& result) {
    do {
        if (int code = receiveResponse(data, verb, Verb::kType, labels)) return code;
        fields = verb.fixed<Verb>();
        verb.text(fields.owner, result.owner);
        if (!verb.ok()) return VRN_RC_PROTOCOL_ERROR;
    } while (data.owner[0] != '\0' && strcmp(result.owner, data.owner) != 0);

    Bytes block = verb.field(fields.information);
    if (!readName(verb, fields.highLevel, fields.lowLevel, result.name)) {
        return VRN_RC_PROTOCOL_ERROR;
    }
    Bytes information;
    if (int code = ApiNetToAttrib(block, information)) {
        trPrintf(tr::kApi, "%s: unknown objInfo header format:%lx,%s,%s\n", labels.decoder,
                 static_cast<unsigned long>(fields.fsId), result.name.highLevel,
                 result.name.lowLevel);
        return code;
    }
    result.infoLength = copyBytes(mutableBytesOf(result.info), information);
    result.copyGroup = fields.copyGroup;
    Date2VrnDate(result.stored, fields.stored);
    bool fits = copyText(result.className, psqGetMCName(fields.mgmtClass)) &&
                result.infoLength == information.size();
    return fits ? VRN_RC_OK : VRN_RC_PROTOCOL_ERROR;
}

// Adds what the results for archived objects and for backups have beyond that.
template <typename Verb, typename Result>
void addStoredObject(ApiSessData& data, const Verb& fields, Result& result) {
    Session& session = *data.session;
    copyText(result.name.fileSpace,
             fsFindName(session, session.nodeName, fields.fsId, *data.fsTable));
    result.name.type = fields.objectType;
    result.id = pairOf(fields.id);
    result.sizeEstimate = pairOf(fields.sizeEstimate);
    result.mediaClass = fields.mediaClass;
    Date2VrnDate(result.expires, fields.expires);
}

int apicuGetArchQryResp(ApiSessData& data, ApiArchQueryResp& result) {
    VerbReader verb(*data.session);
    ArchQryRespVerb fields{};
    if (int code = readObject(data, verb, kArchiveLabels, fields, result)) return code;
    verb.rawText(fields.description, result.description);
    addStoredObject(data, fields, result);
    return verb.ok() ? VRN_RC_OK : VRN_RC_PROTOCOL_ERROR;
}

int apicuGetBackQryResp(ApiSessData& data, ApiBackQueryResp& result) {
    VerbReader verb(*data.session);
    BackQryRespVerb fields{};
    if (int code = readObject(data, verb, kBackupLabels, fields, result)) return code;
    result.state = fields.state;
    addStoredObject(data, fields, result);
    return VRN_RC_OK;
}

int traceFailure(int code, const TraceLabels& labels) {
    if (code != VRN_RC_OK) trPrintf(tr::kApi, "%s: rc= %d\n", labels.reader, code);
    return code;
}

// The head in front of an application's information is all zeroes, except that its last byte may
// hold a drive number.
Bytes withoutHead(Bytes information) {
    bool hasHead = information.size() >= kFsInfoHeadSize &&
                   std::all_of(information.begin(), information.begin() + kFsInfoHeadSize - 1,
                               [](uint8_t byte) { return byte == 0; });
    return hasHead ? information.subspan(kFsInfoHeadSize) : information;
}

}  // namespace

int ArchQueryRespOne(ApiSessData& data, ApiArchQueryResp& result) {
    if (!data.fsTable) return VRN_RC_BAD_QUERY_TYPE;
    return traceFailure(apicuGetArchQryResp(data, result), kArchiveLabels);
}

int BackQueryRespOne(ApiSessData& data, ApiBackQueryResp& result) {
    if (!data.fsTable) return VRN_RC_BAD_QUERY_TYPE;
    return traceFailure(apicuGetBackQryResp(data, result), kBackupLabels);
}

int ABackQueryRespOne(ApiSessData& data, ApiActiveBackQueryResp& result) {
    VerbReader verb(*data.session);
    BackActiveQryRespVerb fields{};
    copyText(result.name.fileSpace, data.querySave->fileSpace);
    result.name.type = data.querySave->objectType;
    return traceFailure(readObject(data, verb, kBackupLabels, fields, result), kBackupLabels);
}

int apicuGetFSQryResp(Session& session, ApiFsQueryResp& result, bool& ended) {
    if (ended) return VRN_RC_FINISHED;
    VerbReader verb(session);
    if (int code = verb.receive()) return code;
    if (verb.type() == VerbType::endTxn) return endOfList(verb, ended);
    if (verb.type() != VerbType::fsQryResp) {
        // As for the objects' lists: ended once the server's EndTxn is read, and not before.
        if (int code = abandonFsList(session, VRN_RC_OK, verb.type())) return code;
        ended = true;
        return VRN_RC_PROTOCOL_ERROR;
    }

    // Cut like the table's: a name that is too long to register here is listed all the same.
    auto fields = verb.fixed<FsQryRespVerb>();
    verb.cutText(fields.name, result.name);
    verb.cutText(fields.type, result.type);
    result.occupancy = pairOf(fields.occupancy);
    result.capacity = pairOf(fields.capacity);
    Bytes information = withoutHead(verb.field(fields.information));
    result.infoLength = copyBytes(mutableBytesOf(result.info), information);
    return verb.ok() && result.infoLength == information.size() ? VRN_RC_OK : VRN_RC_PROTOCOL_ERROR;
}

int getNextFS(ApiSessData& data, ApiFsQueryResp& result) {
    if (int code = apicuGetFSQryResp(*data.session, result, data.queryEnded)) {
        trPrintf(tr::kApi, "getNextFS: apicuGetFSQryResp rc = %d\n", code);
        return code;
    }
    trPrintf(tr::kApi, "getNextFS: fsName = %s\n", result.name);
    return VRN_RC_OK;
}
