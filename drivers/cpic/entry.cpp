// The driver's entry, which fills the operation table, and the operations that need no partner.
#include <algorithm>

#include "common/text.h"
#include "operations.h"
#include "vek/memory.h"
#include "vek/process.h"

namespace {

// Init fills the handle's operation table, allocates its four blocks and settles what SIGUSR1
// does; terminate wipes the credentials and frees the blocks. In between, the operations find
// their state through those blocks: the conversation block holds the main conversation and the
// location, and the interrupt block holds the connection copy. Init therefore has to come before
// any operation that uses a conversation.
constexpr unsigned kBlockFlags = 3;

// Traces the service's own failure code, then reduces it to one of two results: kNoMemory or
// kServiceFailed.
int16_t serviceFailed(TraceScope& trace, uint8_t probe, int failure) {
    trace.error(probe, failure);
    return trace.result(sqlo::isOutOfMemory(failure) ? commRc::kNoMemory : commRc::kServiceFailed);
}

int16_t sqlcccpicterm(sqlcc_comhandle* handle, sqlcc_cond*) {
    TraceScope trace(tracePoint(Traced::terminate));
    // The credentials lie in the interrupt block, so they are wiped before it is freed. The block
    // is null when init stopped before allocating it.
    if (handle->interruptBlock != nullptr) wipe(connectionCopy(handle).credentials);

    int failure = 0;
    // Gives the new value of the handle's field: null once the block is freed, the old pointer
    // otherwise. The first failure stops the freeing. If the receive block fails, the conversation
    // and send fields are null while the receive and interrupt fields keep their pointers, so a
    // repeated terminate frees no block twice.
    auto release = [&](void* block) -> void* {
        if (failure == 0 && block != nullptr) failure = sqlofmblk(nullptr, block);
        return failure == 0 ? nullptr : block;
    };
    handle->conversationBlock = release(handle->conversationBlock);
    handle->sendBlock = release(handle->sendBlock);
    handle->receiveBlock = release(handle->receiveBlock);
    handle->interruptBlock = release(handle->interruptBlock);
    if (failure == 0) return commRc::kOk;
    trace.error(1, failure);
    return trace.result(commRc::kFreeFailed);
}

int16_t sqlcccpicgstate(sqlcc_comhandle* handle, cstate* state, sqlcc_cond* cond) {
    Report report(Traced::getState, {handle, cond});
    const Conversation& conversation = conversationBlock(handle).main;
    // On refusal the caller's state variable is left unwritten.
    if (!conversation.canTransfer()) {
        return report.refused(1, commRc::kWrongState, Reason::badState);
    }
    *state = conversation.state;
    return commRc::kOk;
}

int16_t sqlcccpicreset(sqlcc_comhandle*, sqlcc_cond*) {
    TraceScope trace(tracePoint(Traced::reset));
    return commRc::kOk;
}

/// Only a server makes application ids.
int16_t sqlcccpicgetapplid(sqlcc_comhandle*, char*, sqlcc_cond*) {
    TraceScope trace(tracePoint(Traced::getApplicationId));
    trace.error(1, commRc::kWrongState);
    return trace.result(commRc::kWrongState);
}

/// An id is "<network ID>.<LU>.<instance>"; all but its last part is the location.
int16_t sqlcccpicputapplid(sqlcc_comhandle* handle, const char* applicationId, sqlcc_cond*) {
    TraceScope trace(tracePoint(Traced::putApplicationId));
    // The text ends at its terminator or after kMaxApplicationId characters, so an unterminated id
    // is read no further.
    std::string_view id = fieldText({applicationId, kMaxApplicationId});
    size_t lastDot = id.rfind('.');
    if (lastDot == std::string_view::npos) {
        trace.error(1, commRc::kBadApplicationId);
        return trace.result(commRc::kBadApplicationId);
    }
    // For "NET.LU1.X7" the last dot is at 7, which gives "NET.LU1". An id without a dot is refused
    // above and leaves the stored location alone.
    std::string_view location = slice(id, 0, lastDot);
    trace.data(2, location);
    copyText(conversationBlock(handle).location, location);
    return commRc::kOk;
}

int16_t sqlcccpicgetbuffer(sqlcc_comhandle* handle, sqlcc_cond*) {
    TraceScope trace(tracePoint(Traced::getBuffer));
    // A request above kMaxTransfer is cut to it, not refused, so the caller must go by
    // grantedSize, which is 0 after a failure.
    uint32_t size = std::min(handle->requestedSize.get(), kMaxTransfer);
    int failure = sqloAllocate(nullptr, size, kBlockFlags, *handle->newBuffer);
    handle->grantedSize = failure == 0 ? size : 0;
    return failure == 0 ? commRc::kOk : serviceFailed(trace, 1, failure);
}

int16_t sqlcccpicfreebuffer(sqlcc_comhandle* handle, sqlcc_cond*) {
    TraceScope trace(tracePoint(Traced::freeBuffer));
    int failure = sqlofmblk(nullptr, handle->bufferToFree);
    if (failure == 0) return commRc::kOk;
    trace.error(1, failure);
    return trace.result(commRc::kFreeFailed);
}

void installOperations(sqlcc_proto_ops& ops) {
    ops.terminate = sqlcccpicterm;
    ops.connect = sqlcccpicconnr;
    ops.disconnect = sqlcccpicdisc;
    ops.send = sqlcccpicsend;
    ops.prepareToReceive = sqlcccpiccmprcv;
    ops.receive = sqlcccpicrecv;
    ops.interruptMiraVersion1 = sqlcccpicintrr_vekmirav1;
    ops.interruptPineVersion1 = sqlcccpicintrr_vekpinev1;
    ops.interruptVersion2 = sqlcccpicintrr_vekv2;
    ops.getState = sqlcccpicgstate;
    ops.reset = sqlcccpicreset;
    ops.getApplicationId = sqlcccpicgetapplid;
    ops.putApplicationId = sqlcccpicputapplid;
    ops.getBuffer = sqlcccpicgetbuffer;
    ops.freeBuffer = sqlcccpicfreebuffer;
}

/// Stops at the first failure; the blocks before it stay on the handle, for terminate.
int allocateWorkBlocks(sqlcc_comhandle* handle) {
    int failure = 0;
    // Once one allocation has failed, the rest are not tried and their fields become null, which
    // is how terminate knows to pass over them. A block that is allocated starts zeroed.
    auto allocate = [&](size_t size) -> void* {
        void* block = nullptr;
        if (failure == 0) failure = sqlogmblk(nullptr, size, kBlockFlags, &block);
        return failure == 0 ? memset(block, 0, size) : nullptr;
    };
    handle->conversationBlock = allocate(sizeof(cpic_conv_block));
    handle->sendBlock = allocate(1);
    handle->receiveBlock = allocate(1);
    handle->interruptBlock = allocate(sizeof(cpic_conn_copy));
    return failure;
}

/// Ignores SIGUSR1 unless the process has a handler for it. The signal is blocked meanwhile.
int ignoreUnhandledUserSignal() {
    sigset_t userSignal;
    sigset_t oldMask;
    sigemptyset(&userSignal);
    sigaddset(&userSignal, SIGUSR1);
    // Keeps the signal from being delivered between the change to SIG_IGN and the return of a
    // handler that the process had.
    sigprocmask(SIG_BLOCK, &userSignal, &oldMask);

    sqlo_handler previous = SIG_DFL;
    int failure = sqlohsig(SIGUSR1, SIG_IGN, &previous);
    // The old handler is learnt only by replacing it, so a real one is put back here. With
    // SIG_DFL, which would end the process, SIG_IGN stays.
    if (failure == 0 && previous != SIG_DFL && previous != SIG_IGN) {
        failure = sqlohsig(SIGUSR1, previous, nullptr);
    }
    // Restores the whole earlier mask, after a failure too, so SIGUSR1 stays blocked if the
    // process had blocked it before.
    sigprocmask(SIG_SETMASK, &oldMask, nullptr);
    return failure;
}

}  // namespace

int sqlcccpicinit(const sqlcc_init_struct*, sqlcc_comhandle* handle) {
    TraceScope trace(tracePoint(Traced::init));
    // Filled before any step that can fail, so that terminate can be reached to free the blocks of
    // an init that stopped halfway.
    installOperations(handle->ops);
    if (int failure = allocateWorkBlocks(handle)) return serviceFailed(trace, 1, failure);
    if (int failure = ignoreUnhandledUserSignal()) return serviceFailed(trace, 2, failure);
    return commRc::kOk;
}
