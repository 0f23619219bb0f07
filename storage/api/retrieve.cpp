// The calls that restore and retrieve objects, and the verbs that ask for them.
#include <algorithm>

#include "api/call_order.h"
#include "api/heap.h"
#include "api/object_reader.h"
#include "api/uint64_pair.h"
#include "messages/api.h"
#include "services/trace.h"
#include "session/transaction.h"
#include "session/verb_builder.h"

namespace {

// The fixed part of both ObjRtrv and ObjRtrvPartial.
struct ObjRtrvVerb {
    VerbHeader header;
    Repository repository;
    MountWait mountWait;
    VarFieldDesc entries;
};
static_assert(sizeof(ObjRtrvVerb) == 10);

struct RangeEntry {
    be64 id;
    be64 offset;
    be64 length;
};

constexpr size_t kMaxIdsInVerb = 4094;
constexpr size_t kMaxRangesInVerb = 1364;

// What the server counts in an object's stream before the application's first byte.
constexpr uint32_t kStreamLead = sizeof(Compression) + sizeof(ObjDataHeader);

RangeEntry rangeEntry(UInt64Pair id, const ApiRange& range) {
    UInt64Pair offset = range.offset;
    if (wholeOf(offset) != 0 || wholeOf(range.length) != 0) Incr64(&offset, offset, kStreamLead);
    return {wholeOf(id), wholeOf(offset), wholeOf(range.length)};
}

int ApiObjRtrv(Session& session, std::span<const UInt64Pair> ids, Repository repository,
               MountWait mountWait, const ApiRange* ranges) {
    trNlsPrintf(tr::kVerbInfo, msg::kRetrieveRequest, ids.size(), repositoryName(repository),
                mountWait == MountWait::yes ? "true" : "false");
    VerbBuilder<ObjRtrvVerb> verb(session);
    verb->repository = repository;
    verb->mountWait = mountWait;
    for (size_t i = 0; i < ids.size(); ++i) {
        if (ranges) {
            verb.add(bytesOf(rangeEntry(ids[i], ranges[i])));
        } else {
            verb.add(bytesOf(be64(wholeOf(ids[i]))));
        }
    }
    verb->entries = verb.variableArea();
    if (ranges) trNlsPrintf(tr::kVerbInfo, msg::kRangeRequestLength, verb.size());

    int code = verb.send(ranges ? VerbType::objRtrvPartial : VerbType::objRtrv);
    if (code != VRN_RC_OK) trNlsLogPrintf(tr::kSession, msg::kRetrieveNotSent, code);
    return code;
}

int checkList(const ApiGetList* list) {
    if (!list) return VRN_RC_EMPTY_GET_LIST;
    if (list->version < VRN_RECORD_VERSION || list->version > VRN_GET_LIST_WITH_RANGES) {
        return VRN_RC_BAD_RECORD_VERSION;
    }
    return list->ids && list->count > 0 ? VRN_RC_OK : VRN_RC_EMPTY_GET_LIST;
}

int requestFailed(int code) {
    trPrintf(tr::kApi, "vrnBeginGetData: ApiObjRtrv received rc = %d\n", code);
    return code;
}

int requestObjects(Session& session, const ApiGetList& list, Repository repository,
                   MountWait mountWait) {
    // Refused before the transaction begins, so that none is left open.
    const ApiRange* ranges = list.version == VRN_GET_LIST_WITH_RANGES ? list.ranges : nullptr;
    if (ranges && !session.serverCapabilities.has(Capabilities::kPartialRetrieval)) {
        trNlsLogPrintf(tr::kSession, msg::kRetrieveNotSent, VRN_RC_NO_RANGES);
        return requestFailed(VRN_RC_NO_RANGES);
    }
    if (int code = cuBeginTxn(session)) {
        trPrintf(tr::kApi, "vrnBeginRestore: BeginTxn received rc = %d\n", code);
        return code;
    }
    std::span<const UInt64Pair> ids(list.ids, list.count);
    while (!ids.empty()) {
        size_t count = std::min(ids.size(), ranges ? kMaxRangesInVerb : kMaxIdsInVerb);
        if (int code = ApiObjRtrv(session, ids.first(count), repository, mountWait, ranges)) {
            return requestFailed(code);
        }
        ids = ids.subspan(count);
        if (ranges) ranges += count;
    }
    return VRN_RC_OK;
}

}  // namespace

int16_t vrnBeginGetData(uint32_t handle, uint32_t waitForMount, uint32_t archive,
                        const ApiGetList* list) {
    return runCall(handle, Event::beginGetData, [&](ApiSessData& data) {
        if (int code = checkList(list)) return code;
        data.getWork = allocate<GetWork>();
        if (!data.getWork) return VRN_RC_NO_MEMORY;
        data.getWork->mountWait = waitForMount != 0;

        int code =
            requestObjects(*data.session, *list, archive ? Repository::archive : Repository::backup,
                           waitForMount ? MountWait::yes : MountWait::no);
        if (code != VRN_RC_OK) releaseGetWork(data.getWork);
        return code;
    });
}

int16_t vrnGetObj(uint32_t handle, const UInt64Pair* id, ApiBuffer* data) {
    ApiAnchor* anchor = nullptr;
    if (int code = enterCall(handle, Event::getObj, anchor)) return code;
    if (!id) return VRN_RC_BAD_ARGUMENT;
    if (data) {
        if (int code = resetBuffer(data)) return code;
    }
    Session& session = *anchor->data->session;
    GetWork& work = *anchor->data->getWork;
    // Where the stream ends first, no object has begun and the state stays.
    if (int code = SearchObj(session, work, *id)) return code;

    bool hasRoom = data && data->length > 0 && data->data;
    return leaveCall(anchor, Event::getObj,
                     hasRoom ? RestoreObj(session, work, *data) : VRN_RC_MORE);
}

int16_t vrnGetData(uint32_t handle, ApiBuffer* data) {
    if (int code = resetBuffer(data)) return code;
    if (data->length == 0) return VRN_RC_EMPTY_BUFFER;
    if (!data->data) return VRN_RC_NO_BUFFER_ADDRESS;
    return runCall(handle, Event::getData, [&](ApiSessData& sessData) {
        return RestoreObj(*sessData.session, *sessData.getWork, *data);
    });
}

int16_t vrnEndGetObj(uint32_t handle) {
    return runCall(handle, Event::endGetObj, [](ApiSessData&) { return VRN_RC_OK; });
}

int16_t vrnEndGetData(uint32_t handle) {
    return runCall(handle, Event::endGetData, [](ApiSessData& data) {
        int code = drainStream(*data.session, *data.getWork);
        releaseGetWork(data.getWork);
        return code;
    });
}
