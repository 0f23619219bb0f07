// The generic communication layer: binds a protocol driver to a handle and calls through its table.
#include "common/text.h"
#include "system/drivers.h"
#include "vek/comm.h"
#include "vek/memory.h"

namespace {

constexpr char kAppcLibrary[] = "libvcpic.so";

/// What sqlccinit hands out when it fails: the caller can name the driver and has nothing to free.
sqlcc_comhandle unbound;

}  // namespace

// On success the caller owns the new handle and gives it back through sqlccterm. `*handle` leaves
// `unbound` only at the very end, so after a failure the caller may read driverName and call
// sqlccterm, but nothing else: the other calls go straight to the ops table, which is not filled
// for `unbound`.
int16_t sqlccinit(const sqlcc_init_struct* init, sqlcc_comhandle** handle, sqlcc_cond* cond) {
    *handle = &unbound;
    if (init->protocol != NodeProtocol::appc) {
        TextWriter(unbound.driverName).format("for protocol %d", static_cast<int>(init->protocol));
        return commRc::kNoDriver;
    }
    copyText(unbound.driverName, kAppcLibrary);
    // Looked up before the handle is allocated, so a missing driver leaves nothing to release.
    auto* entry = findDriverEntry<decltype(sqlcccpicinit)>(kAppcLibrary, "sqlcccpicinit");
    if (!entry) return commRc::kNoDriver;

    sqlcc_comhandle* created = nullptr;
    if (sqloAllocate(nullptr, sizeof *created, 0, created) != 0) return commRc::kNoMemory;
    *created = {};
    copyText(created->driverName, kAppcLibrary);
    if (int rc = entry(init, created)) {
        sqlccterm(created, cond);
        return static_cast<int16_t>(rc);
    }
    *handle = created;
    return commRc::kOk;
}

int16_t sqlccterm(sqlcc_comhandle* handle, sqlcc_cond* cond) {
    // `unbound` is a static object, so it must reach neither the driver's terminate operation nor
    // sqlofmblk.
    if (handle == &unbound) return commRc::kOk;
    // The result is kept in a local because the block that holds the handle is released before the
    // return.
    int16_t rc = handle->ops.terminate(handle, cond);
    sqlofmblk(nullptr, handle);
    return rc;
}

int16_t sqlccconnr(const sqlcc_connect* request, sqlcc_comhandle* handle, sqlcc_cond* cond) {
    return handle->ops.connect(request, handle, cond);
}

int16_t sqlccdisc(sqlcc_comhandle* handle, sqlcc_disc_type type, sqlcc_cond* cond) {
    handle->disconnectType = type;
    return handle->ops.disconnect(handle, cond);
}

int16_t sqlccreset(sqlcc_comhandle* handle, sqlcc_cond* cond) {
    return handle->ops.reset(handle, cond);
}

// A driver operation takes only the handle and the condition, so the arguments travel in fields of
// the handle and the byte count comes back the same way. One handle therefore cannot carry two
// sends at once. `*sent` is stored whatever the result is.
int16_t sqlccsend(sqlcc_comhandle* handle, const void* data, uint32_t length, uint32_t* sent,
                  sqlcc_send_type type, uint16_t shortTrace, sqlcc_cond* cond) {
    handle->sendData = data;
    handle->sendLength = length;
    handle->sendType = type;
    handle->sendShortTrace = shortTrace;
    int16_t rc = handle->ops.send(handle, cond);
    *sent = handle->bytesSent;
    return rc;
}

int16_t sqlccrecv(sqlcc_comhandle* handle, uint8_t** buffer, uint32_t length, uint32_t* received,
                  sqlcc_recv_type type, uint16_t shortTrace, uint16_t /*reserved*/,
                  uint32_t immediate, sqlcc_cond* cond) {
    // This is the address of the caller's pointer, not of a buffer, so the driver can change where
    // that pointer leads.
    handle->receiveBuffer = buffer;
    handle->receiveLength = length;
    handle->receiveType = type;
    handle->receiveShortTrace = shortTrace;
    handle->receiveImmediate = immediate;
    int16_t rc = handle->ops.receive(handle, cond);
    *received = handle->bytesReceived;
    return rc;
}

int16_t sqlccintrr(sqlcc_comhandle* handle, const void* message, uint32_t length, ServerKind server,
                   uint32_t* sent, sqlcc_cond* cond) {
    // An interrupt has fields of its own, so one that arrives in the middle of a send or receive
    // leaves their arguments and counts alone. The count starts at 0 for a driver that fails
    // before it sends.
    handle->interruptData = message;
    handle->interruptLength = length;
    handle->interruptBytesSent = 0;
    // The version 2 operation serves every server kind except the two tested next.
    CommOperation interrupt = handle->ops.interruptVersion2;
    if (server == ServerKind::miraVersion1) interrupt = handle->ops.interruptMiraVersion1;
    if (server == ServerKind::pineVersion1) interrupt = handle->ops.interruptPineVersion1;
    int16_t rc = interrupt(handle, cond);
    *sent = handle->interruptBytesSent;
    return rc;
}

int16_t sqlccputapplid(sqlcc_comhandle* handle, const char* applicationId, sqlcc_cond* cond) {
    return handle->ops.putApplicationId(handle, applicationId, cond);
}

int16_t sqlccgetbuffer(sqlcc_comhandle* handle, uint32_t size, uint8_t** buffer, uint32_t* granted,
                       sqlcc_cond* cond) {
    handle->requestedSize = size;
    handle->newBuffer = buffer;
    int16_t rc = handle->ops.getBuffer(handle, cond);
    *granted = handle->grantedSize;
    return rc;
}

int16_t sqlccfreebuffer(sqlcc_comhandle* handle, void* buffer, sqlcc_cond* cond) {
    handle->bufferToFree = buffer;
    return handle->ops.freeBuffer(handle, cond);
}
