// Admitting an object to the transaction and announcing it to the server.
#include "api/bind.h"
#include "api/call_order.h"
#include "api/data_sender.h"
#include "api/heap.h"
#include "api/names.h"
#include "api/transaction_state.h"
#include "api/uint64_pair.h"
#include "common/text.h"
#include "services/code_set.h"
#include "services/options.h"
#include "services/pool.h"
#include "services/trace.h"

namespace {

// The least estimated size, data header included, that is worth compressing.
constexpr uint64_t kCompressionThreshold = 2049;

constexpr const char* kSendTypeNames[] = {"Backup", "Archive", "BackupMountWait",
                                          "ArchiveMountWait"};

struct SendRequest {
    uint32_t sendType;
    const ApiArchiveDesc* archive;
    const ApiObjName* name;
    ApiObjAttributes* attributes;
    ApiBuffer* data;
};

int checkStorableName(const ApiObjName* name) {
    if (!name) return VRN_RC_NO_NAME;
    if (!isTerminated(name->fileSpace)) return VRN_RC_LONG_FS_NAME;
    if (clmAnyWildCards(name->fileSpace)) return VRN_RC_WILDCARD_IN_NAME;
    if (!isTerminated(name->highLevel)) return VRN_RC_LONG_HIGH_LEVEL;
    if (clmAnyWildCards(name->highLevel)) return VRN_RC_WILDCARD_IN_NAME;
    if (int code = checkName(name)) return code;
    return clmAnyWildCards(name->lowLevel) ? VRN_RC_WILDCARD_IN_NAME : VRN_RC_OK;
}

int checkAttributes(const ApiObjAttributes* attributes) {
    if (int code = checkRecord(attributes, VRN_RC_NO_ATTRIBUTES)) return code;
    if (attributes->infoLength > VRN_MAX_OBJECT_INFO) return VRN_RC_LONG_OBJECT_INFO;
    if (attributes->infoLength > 0 && !attributes->info) return VRN_RC_BAD_ARGUMENT;
    // No query could report an object with a longer owner, so it could never be restored.
    return fieldText(attributes->owner).size() > VRN_MAX_OWNER ? VRN_RC_BAD_ARGUMENT : VRN_RC_OK;
}

int ParmSyntaxCheck(const SendRequest& request) {
    if (int code = checkStorableName(request.name)) return code;
    if (int code = checkAttributes(request.attributes)) return code;
    if (isBackup(request.sendType)) {
        return isFileOrDirectory(*request.name) ? VRN_RC_OK : VRN_RC_BAD_OBJECT_TYPE;
    }
    if (!isArchive(request.sendType)) return VRN_RC_BAD_SEND_TYPE;
    if (request.name->type != VRN_OBJECT_FILE) return VRN_RC_BAD_OBJECT_TYPE;
    if (!request.archive) return VRN_RC_BAD_ARGUMENT;
    bool fits = strlen(textOrEmpty(request.archive->description)) <= VRN_MAX_DESCRIPTION;
    return fits ? VRN_RC_OK : VRN_RC_LONG_DESCRIPTION;
}

int checkData(ApiBuffer* data) {
    if (!data) return VRN_RC_OK;
    if (int code = resetBuffer(data)) return code;
    return data->length > 0 && !data->data ? VRN_RC_BAD_ARGUMENT : VRN_RC_OK;
}

// Bound for the same object and for the same repository, whose copy group the server checks.
bool IsBindMcDone(const BindSave* bound, const ApiObjName& name, uint32_t sendType) {
    return bound && bound->forBackup == isBackup(sendType) && bound->object.type == name.type &&
           strcmp(bound->object.fileSpace, name.fileSpace) == 0 &&
           strcmp(bound->object.highLevel, name.highLevel) == 0 &&
           strcmp(bound->object.lowLevel, name.lowLevel) == 0;
}

int InitSendInfo(ApiSessData& data) {
    data.sendWork = allocate<SendWork>();
    return data.sendWork ? VRN_RC_OK : VRN_RC_NO_MEMORY;
}

// Enough of the size to tell whether there is data and whether to compress it.
uint64_t roughSize(TxnKind kind, UInt64Pair estimate) {
    if (kind == TxnKind::backupDirectory) return 0;
    return estimate.high != 0 ? kCompressionThreshold
                              : uint64_t{estimate.low} + sizeof(ObjDataHeader);
}

Compression chooseCompression(const ApiObjAttributes& attributes, uint64_t size) {
    if (attributes.alreadyCompressed || size < kCompressionThreshold) return Compression::none;
    ServerCompression setting = sessP->serverSettings.compression;
    bool wanted =
        setting == ServerCompression::yes ||
        (setting == ServerCompression::clientDecides && options.compression == toggle::kOn);
    return wanted ? Compression::lzw : Compression::none;
}

MountWait chooseMountWait(uint32_t sendType) {
    bool insists =
        sendType == VRN_SEND_BACKUP_MOUNT_WAIT || sendType == VRN_SEND_ARCHIVE_MOUNT_WAIT;
    return !insists && options.tapePrompt == toggle::kOn ? MountWait::no : MountWait::yes;
}

int fillEntry(TBTxn& entry, TxnKind kind, uint32_t fsId, const SendRequest& request) {
    const ApiObjName& name = *request.name;
    const ApiObjAttributes& attributes = *request.attributes;
    entry = {
        .type = kind,
        .fsId = fsId,
        .fileSpace = mpStrDup(txnMemPool, name.fileSpace),
        .highLevel = mpStrDup(txnMemPool, name.highLevel),
        .lowLevel = mpStrDup(txnMemPool, name.lowLevel),
        .objectType = static_cast<ObjectType>(name.type),
        .attributes = attributes,
        .compression = chooseCompression(attributes, roughSize(kind, attributes.sizeEstimate)),
        .mountWait = chooseMountWait(request.sendType),
        .description = kind == TxnKind::archive
                           ? mpStrDup(txnMemPool, textOrEmpty(request.archive->description))
                           : "",
    };
    bool whole = entry.fileSpace && entry.highLevel && entry.lowLevel && entry.description;
    return whole ? VRN_RC_OK : VRN_RC_NO_MEMORY;
}

int apiSendObj(ApiSessData& data, const TBTxn& entry, ApiBuffer* firstData) {
    if (entry.type == TxnKind::backupDirectory) {
        trPrintf(tr::kApi, "vrnSendObj: Sending Directory '%s'\n", entry.lowLevel);
    }
    ObjectInsert object{
        .name = {entry.fsId, entry.objectType, entry.highLevel, entry.lowLevel},
        .mgmtClass = data.bindSave->classNumber,
        .copyGroup = data.bindSave->copyGroup.number,
        .owner = entry.attributes.owner,
        .description = entry.description,
        .information = ApiAttribToNet(entry.attributes, data.sendWork->attributeBlock),
        .sizeEstimate = wholeOf(entry.attributes.sizeEstimate),
        .mountWait = entry.mountWait,
    };
    auto insert = entry.type == TxnKind::archive ? cuArchIns : cuBackIns;
    if (int code = insert(*sessP, object)) return code;
    return sendDataOnly(*data.sendWork, firstData);
}

int ApiSendIt(ApiSessData& data, const TBTxn& entry, ApiBuffer* firstData) {
    switch (entry.type) {
        case TxnKind::backupFile:
        case TxnKind::backupDirectory:
        case TxnKind::archive: return apiSendObj(data, entry, firstData);
    }
    trPrintf(tr::kApi, "PrivFlush - Invalid kind %d\n", static_cast<int>(entry.type));
    return VRN_RC_UNEXPECTED;
}

int admitAndSend(ApiSessData& data, TxnKind kind, uint32_t fsId, const SendRequest& request) {
    if (txnListCount >= sessP->maxTxnObjects) return VRN_RC_TXN_FULL;
    const char* destination = txnLastDest;
    if (roughSize(kind, request.attributes->sizeEstimate) != 0) {
        const char* wanted = data.bindSave->copyGroup.destination;
        if (!destination) destination = mpStrDup(txnMemPool, wanted);
        if (!destination) return VRN_RC_NO_MEMORY;
        if (strcmp(destination, wanted) != 0) return VRN_RC_TXN_FULL;
    }
    if (int code = fillEntry(*apiTxnList, kind, fsId, request)) return code;
    if (int code = ApiSendIt(data, *apiTxnList, request.data)) return code;
    txnLastDest = destination;
    return VRN_RC_OK;
}

int apiBackObj(ApiSessData& data, uint32_t fsId, const SendRequest& request) {
    if (data.bindSave->includeState == IncludeState::excluded) return VRN_RC_NOT_INCLUDED;
    if (!data.bindSave->copyGroup.exists) return VRN_RC_NO_BACKUP_GROUP;
    bool isFile = request.name->type == VRN_OBJECT_FILE;
    return admitAndSend(data, isFile ? TxnKind::backupFile : TxnKind::backupDirectory, fsId,
                        request);
}

int apiArchObj(ApiSessData& data, uint32_t fsId, const SendRequest& request) {
    if (int code = checkRecord(request.archive)) return code;
    if (!data.bindSave->copyGroup.exists) return VRN_RC_NO_ARCHIVE_GROUP;
    return admitAndSend(data, TxnKind::archive, fsId, request);
}

int ProcessObj(ApiSessData& data, const SendRequest& request) {
    ApiObjAttributes& attributes = *request.attributes;
    if (data.owner[0] != '\0') {
        if (attributes.owner[0] == '\0') copyText(attributes.owner, data.owner);
        if (strcmp(attributes.owner, data.owner) != 0) return VRN_RC_WRONG_OWNER;
    }
    const ApiObjName& name = *request.name;
    const FsTentry* space = fsFindLocalFS(data, name.fileSpace);
    if (!space) return VRN_RC_FS_UNREGISTERED;

    bool backup = isBackup(request.sendType);
    int code = backup ? apiBackObj(data, space->number, request)
                      : apiArchObj(data, space->number, request);
    if (code != VRN_RC_OK) {
        trPrintf(tr::kApi, "\nError %d from ProcessObj of %s file '%s%s%s'\n", code,
                 backup ? "Backup" : "Archive", name.fileSpace, name.highLevel, name.lowLevel);
    }
    return code;
}

}  // namespace

int16_t vrnSendObj(uint32_t handle, uint32_t sendType, const ApiArchiveDesc* archive,
                   const ApiObjName* name, ApiObjAttributes* attributes, ApiBuffer* data) {
    SendRequest request{sendType, archive, name, attributes, data};
    if (int code = ParmSyntaxCheck(request)) return code;
    if (int code = checkData(data)) return code;
    return runCall(handle, Event::sendObj, [&](ApiSessData& sessData) {
        if (!IsBindMcDone(sessData.bindSave, *name, sendType)) return VRN_RC_NOT_BOUND;
        if (txnFailure != VRN_RC_OK) return VRN_RC_WILL_ABORT;
        if (int code = InitSendInfo(sessData)) return code;
        trPrintf(tr::kApi, "vrnSendObj: object =  %s %s %s, sendType = %s\n", name->fileSpace,
                 name->highLevel, name->lowLevel, kSendTypeNames[sendType]);

        int code = ProcessObj(sessData, request);
        if (code != VRN_RC_OK) {
            trPrintf(tr::kApi, "vrnSendObj: rc = %d\n", code);
            releaseSendWork(sessData.sendWork);
        }
        return code;
    });
}

int16_t vrnSendData(uint32_t handle, ApiBuffer* data) {
    if (int code = checkData(data)) return code;
    return runCall(handle, Event::sendData,
                   [&](ApiSessData& sessData) { return sendDataOnly(*sessData.sendWork, data); });
}

int16_t vrnEndSendObj(uint32_t handle) {
    return runCall(handle, Event::endSendObj, [](ApiSessData& data) {
        incrTxnListCount();
        if (int code = endObjectData(*data.sendWork)) return code;
        releaseSendWork(data.sendWork);
        return VRN_RC_OK;
    });
}
