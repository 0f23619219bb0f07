// Making, finding and releasing the one anchor of the process.
#include "api/anchor.h"

#include "api/data_sender.h"
#include "api/heap.h"
#include "api/object_reader.h"
#include "api/query.h"
#include "services/trace.h"

// Holds the process's single anchor and controls its life. anCreateAnchor publishes it here only
// once it is complete, anFindAnchor checks a handle against it, and anDeleteAnchor frees what it
// owns and then the anchor itself.
ApiAnchor* globalAnchor = nullptr;

namespace {

constexpr uint32_t kAnchorMagic = 0x22222222;
constexpr uint32_t kSessDataMagic = 0x11111111;
constexpr uint32_t kFirstHandle = 1;

void freeSessData(ApiSessData* data) {
    // Secrets are overwritten before their blocks go back to the heap. The whole password block is
    // wiped, whatever the length of the password in it.
    if (data->password) wipe(data->password, kPasswordSize);
    if (data->session) wipe(*data->session);
    // Clears the table's contents while its block still exists; the block itself is freed below.
    if (data->fsTable) fsRemTable(*data->fsTable);
    free(data->configFile);
    free(data->optionStringFlags);
    free(data->password);
    free(data->platform);
    free(data->session);
    free(data->fsTable);
    free(data->bindSave);
    releaseQuerySave(data->querySave);
    releaseGetWork(data->getWork);
    releaseSendWork(data->sendWork);
    free(data);
}

}  // namespace

int anCreateAnchor(ApiAnchor*& anchor) {
    if (globalAnchor) return VRN_RC_OUT_OF_ORDER;
    anchor = allocate<ApiAnchor>();
    if (!anchor) return VRN_RC_NO_MEMORY;
    *anchor = {kAnchorMagic, kFirstHandle, allocate<ApiSessData>()};
    if (!anchor->data) {
        release(anchor);
        return VRN_RC_NO_MEMORY;
    }
    anchor->data->magic = kSessDataMagic;
    anchor->data->state = stIdle;
    // Set last, so a failed creation leaves no anchor behind and can be tried again.
    globalAnchor = anchor;
    return VRN_RC_OK;
}

int anFindAnchor(uint32_t handle, ApiAnchor*& anchor) {
    if (!globalAnchor || globalAnchor->handle != handle || globalAnchor->magic != kAnchorMagic) {
        trPrintf(tr::kApi,
                 "anFindAnchor: Anchor is either NULL or                    magic number does not "
                 "match\n");
        return VRN_RC_UNKNOWN_HANDLE;
    }
    anchor = globalAnchor;
    return VRN_RC_OK;
}

int anDeleteAnchor(uint32_t handle) {
    ApiAnchor* anchor = nullptr;
    if (int code = anFindAnchor(handle, anchor)) return code;
    freeSessData(anchor->data);
    trPrintf(tr::kApi, "anDeleteAnchor: Free the space for myAnchor\n");
    // Has to leave globalAnchor null, or anCreateAnchor would go on refusing.
    release(globalAnchor);
    return VRN_RC_OK;
}
