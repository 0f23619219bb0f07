// Beginning and ending a transaction, and deleting objects inside one.
#include "session/transaction.h"

#include "api/call_order.h"
#include "api/data_sender.h"
#include "api/names.h"
#include "api/transaction_state.h"
#include "api/uint64_pair.h"
#include "services/pool.h"
#include "services/trace.h"

namespace {

constexpr unsigned kPoolKilobytes = 1;

int exchangeVotes(Session& session, Vote ours, uint16_t& reasonOut) {
    Vote vote = ours;
    uint8_t reason = ours == Vote::abort ? VRN_RC_CLIENT_VOTED_ABORT : 0;
    int code = cuEndTxn(session, vote, reason);
    reasonOut = reason;
    if (code != VRN_RC_OK) return code;
    return vote == Vote::abort || txnFailure != VRN_RC_OK ? VRN_RC_ABORTED : VRN_RC_OK;
}

int deleteBackup(ApiSessData& data, const ApiDeleteInfo& info) {
    if (int code = checkRecord(&info.backup)) return code;
    if (int code = checkName(info.backup.name)) return code;
    const FsTentry* space = fsFindLocalFS(data, info.backup.name->fileSpace);
    if (!space) return VRN_RC_FS_UNREGISTERED;
    if (info.backup.copyGroup == 0) return VRN_RC_NO_BACKUP_GROUP;

    int code = cuBackDel(*sessP, verbName(space->number, *info.backup.name), info.backup.copyGroup);
    if (code != VRN_RC_OK) trPrintf(tr::kApi, "vrnDeleteObj: Backup delete rc = %d\n", code);
    return code;
}

int deleteArchive(const ApiDeleteInfo& info) {
    if (int code = checkRecord(&info.archive)) return code;
    int code = cuArchDel(*sessP, wholeOf(info.archive.id));
    if (code != VRN_RC_OK) trPrintf(tr::kApi, "vrnDeleteObj: Archive delete rc = %d\n", code);
    return code;
}

}  // namespace

int apiInit(Session& session) {
    sessP = &session;
    txnListCount = 0;
    txnFailure = VRN_RC_OK;
    txnMemPool = mpCreate(kPoolKilobytes);
    if (txnMemPool == kNoPool) return VRN_RC_NO_MEMORY;
    apiTxnList = mpAllocZeroed<TBTxn>(txnMemPool);
    return apiTxnList ? VRN_RC_OK : VRN_RC_NO_MEMORY;
}

int apiEnd() {
    if (txnMemPool != kNoPool) mpDestroy(txnMemPool);
    txnMemPool = kNoPool;
    apiTxnList = nullptr;
    txnLastDest = nullptr;
    sessP = nullptr;
    return VRN_RC_OK;
}

int16_t vrnBeginTxn(uint32_t handle) {
    return runCall(handle, Event::beginTxn, [](ApiSessData& data) {
        int code = apiInit(*data.session);
        if (code == VRN_RC_OK) code = cuBeginTxn(*data.session);
        if (code != VRN_RC_OK) apiEnd();
        return code;
    });
}

int16_t vrnEndTxn(uint32_t handle, uint8_t vote, uint16_t* reason) {
    ApiAnchor* anchor = nullptr;
    if (int code = enterCall(handle, Event::endTxn, anchor)) return code;
    // A refusal leaves the transaction open, as it is at the server.
    if (!reason || (vote != VRN_VOTE_COMMIT && vote != VRN_VOTE_ABORT)) return VRN_RC_BAD_ARGUMENT;

    ApiSessData& data = *anchor->data;
    if (vote == VRN_VOTE_COMMIT && data.sendWork) endObjectData(*data.sendWork);
    bool commit = vote == VRN_VOTE_COMMIT && txnFailure == VRN_RC_OK;
    int result = exchangeVotes(*sessP, commit ? Vote::commit : Vote::abort, *reason);
    apiEnd();
    releaseSendWork(data.sendWork);
    return leaveCall(anchor, Event::endTxn, result);
}

int16_t vrnDeleteObj(uint32_t handle, uint32_t deleteType, ApiDeleteInfo info) {
    trPrintf(tr::kApi, "vrnDeleteObj: start function\n");
    return runCall(handle, Event::deleteObj, [&](ApiSessData& data) {
        int code = VRN_RC_BAD_DELETE_TYPE;
        if (deleteType == VRN_DELETE_BACKUP) code = deleteBackup(data, info);
        if (deleteType == VRN_DELETE_ARCHIVE) code = deleteArchive(info);
        if (code == VRN_RC_OK) incrTxnListCount();
        return code;
    });
}
