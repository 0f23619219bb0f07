// The three query calls, and the questions that they put to the server.
#include "api/query.h"

#include "api/call_order.h"
#include "api/heap.h"
#include "api/names.h"
#include "common/text.h"
#include "services/options.h"
#include "services/trace.h"
#include "session/transaction.h"

namespace {

int checkQueryName(const ApiObjName* name) {
    if (name && !isFileOrDirectory(*name)) return VRN_RC_BAD_OBJECT_TYPE;
    return checkName(name);
}

uint32_t fileSpaceNumber(ApiSessData& data, const ApiObjName& name) {
    return fsFindNumber(*data.session, data.session->nodeName, name.fileSpace, *data.fsTable);
}

// Fills in what archive and backup queries have in common, and begins their transaction.
int openObjectQuery(ApiSessData& data, const ApiObjName& name, const char* owner,
                    const char* caller, ObjectQuery& query) {
    query = {options.nodeName, verbName(fileSpaceNumber(data, name), name), textOrEmpty(owner)};
    if (query.name.fsId == NULL_FSID) return VRN_RC_FS_NOT_IN_TABLE;
    if (data.owner[0] != '\0') {
        if (query.owner.empty()) query.owner = data.owner;
        if (query.owner != data.owner) return VRN_RC_WRONG_OWNER;
    }
    trPrintf(tr::kApi, "%s: node name used = %s\n", caller, options.nodeName);
    return cuBeginTxn(*data.session);
}

nfDate verbDate(const ApiDate& date) {
    return {date.year, date.month, date.day, date.hour, date.minute, date.second};
}

// An open bound is made exact in the application's record too.
DateRange verbRange(ApiDate& from, ApiDate& to) {
    DateRange range{verbDate(from), verbDate(to)};
    if (from.year == VRN_YEAR_EARLIEST) {
        dateSetMinusInfinite(range.from);
        Date2VrnDate(from, range.from);
    }
    if (to.year == VRN_YEAR_LATEST) {
        dateSetPlusInfinite(range.to);
        Date2VrnDate(to, range.to);
    }
    return range;
}

int BeginQueryArchive(ApiSessData& data, ApiArchQuery& input) {
    if (int code = checkQueryName(input.name)) return code;
    DateRange stored = verbRange(input.storedFrom, input.storedTo);
    DateRange expires = verbRange(input.expiresFrom, input.expiresTo);
    ObjectQuery query{};
    if (int code = openObjectQuery(data, *input.name, input.owner, __func__, query)) return code;
    return cuArchQry(*data.session, query, stored, expires, textOrEmpty(input.description));
}

int BeginQueryBackup(ApiSessData& data, const ApiBackQuery& input) {
    if (input.state != VRN_STATE_ACTIVE && input.state != VRN_STATE_INACTIVE &&
        input.state != VRN_STATE_ANY) {
        return VRN_RC_BAD_OBJECT_STATE;
    }
    if (int code = checkQueryName(input.name)) return code;
    ObjectQuery query{};
    if (int code = openObjectQuery(data, *input.name, input.owner, __func__, query)) return code;
    return cuBackQry(*data.session, query, static_cast<ObjectState>(input.state));
}

int BeginActiveQueryBackup(ApiSessData& data, const ApiActiveBackQuery& input) {
    if (data.owner[0] != '\0') return VRN_RC_NOT_PERMITTED;
    if (int code = checkQueryName(input.name)) return code;
    const ApiObjName& name = *input.name;
    data.querySave = allocate<QuerySave>();
    if (!data.querySave) return VRN_RC_NO_MEMORY;
    copyText(data.querySave->fileSpace, name.fileSpace);
    data.querySave->objectType = name.type;

    uint32_t fsId = fileSpaceNumber(data, name);
    if (fsId == NULL_FSID) return VRN_RC_FS_NOT_IN_TABLE;
    if (int code = cuBeginTxn(*data.session)) return code;
    return cuBackActiveQry(*data.session, fsId, static_cast<ObjectType>(name.type));
}

int beginQueryFS(ApiSessData& data, const ApiFsQuery& input) {
    if (!input.pattern) return VRN_RC_BAD_ARGUMENT;
    int code = cuFSQry(*data.session, data.session->nodeName, input.pattern);
    if (code != VRN_RC_OK) trPrintf(tr::kApi, "beginQueryFS: cuFSQry rc = %d\n", code);
    return code;
}

template <typename Query, auto begin>
int beginWith(ApiSessData& data, void* input) {
    auto* query = static_cast<Query*>(input);
    if (int code = checkRecord(query)) return code;
    return begin(data, *query);
}

// The result is made in a copy, so that the application's memory need not be aligned and stays as
// it is after a failure.
template <typename Result, auto next>
int nextWith(ApiSessData& data, ApiBuffer& buffer) {
    size_t size = sizeof(Result);
    if (data.queryType == VRN_QUERY_CLASS && !(data.querySave && data.querySave->withCopyGroups)) {
        size = VRN_CLASS_SUMMARY_SIZE;
    }
    if (buffer.length < size) return VRN_RC_SHORT_BUFFER;
    if (!buffer.data) return VRN_RC_BAD_ARGUMENT;

    Result result{};
    memcpy(&result, buffer.data, size);
    if (int code = checkRecord(&result)) return code;
    if (int code = next(data, result)) return code;
    memcpy(buffer.data, &result, size);
    buffer.used = size;
    return VRN_RC_MORE;
}

struct QueryKind {
    const char* name;
    int (*begin)(ApiSessData&, void* input);
    int (*next)(ApiSessData&, ApiBuffer&);
};

// By VRN_QUERY_ type.
constexpr QueryKind kQueryKinds[] = {
    {"Archive", beginWith<ApiArchQuery, BeginQueryArchive>,
     nextWith<ApiArchQueryResp, ArchQueryRespOne>},
    {"Backup", beginWith<ApiBackQuery, BeginQueryBackup>,
     nextWith<ApiBackQueryResp, BackQueryRespOne>},
    {"Active Backup", beginWith<ApiActiveBackQuery, BeginActiveQueryBackup>,
     nextWith<ApiActiveBackQueryResp, ABackQueryRespOne>},
    {"Filespace", beginWith<ApiFsQuery, beginQueryFS>, nextWith<ApiFsQueryResp, getNextFS>},
    {"Mgmt Class", beginWith<ApiMcQuery, BeginQueryMC>, nextWith<ApiMcQueryResp, GetNextMC>},
};

}  // namespace

void releaseQuerySave(QuerySave*& save) {
    if (save) free(save->classList);
    release(save);
}

int16_t vrnBeginQuery(uint32_t handle, uint32_t queryType, void* query) {
    return runCall(handle, Event::beginQuery, [&](ApiSessData& data) {
        if (queryType >= std::size(kQueryKinds)) return VRN_RC_BAD_QUERY_TYPE;
        int code = kQueryKinds[queryType].begin(data, query);
        trPrintf(tr::kApi, "vrnBeginQuery for %s\n", kQueryKinds[queryType].name);
        if (code != VRN_RC_OK) {
            releaseQuerySave(data.querySave);
            return code;
        }
        data.queryType = queryType;
        data.queryEnded = false;
        return VRN_RC_OK;
    });
}

int16_t vrnGetNextQObj(uint32_t handle, ApiBuffer* result) {
    return runCall(handle, Event::getNextQObj, [&](ApiSessData& data) {
        if (int code = resetBuffer(result)) return code;
        if (data.queryType >= std::size(kQueryKinds)) {
            trPrintf(tr::kApi, "vrnGetNextQObj: invalid type= %d\n",
                     static_cast<int>(data.queryType));
            return VRN_RC_BAD_QUERY_TYPE;
        }
        const QueryKind& kind = kQueryKinds[data.queryType];
        if (data.queryType <= VRN_QUERY_ACTIVE_BACKUP) {
            trPrintf(tr::kApi, "vrnGetNextQObj for %s\n", kind.name);
        }
        return kind.next(data, *result);
    });
}

int16_t vrnEndQuery(uint32_t handle) {
    return runCall(handle, Event::endQuery, [](ApiSessData& data) {
        releaseQuerySave(data.querySave);
        return VRN_RC_OK;
    });
}
