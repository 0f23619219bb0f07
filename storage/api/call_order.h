// Which call may come when, and the frame that every call on a handle runs in.
#pragma once

#include "api/anchor.h"

enum class Event : uint32_t {
    beginGetData = 1,
    beginQuery,
    beginTxn,
    bindMc,
    changePw,
    deleteFs,
    deleteObj,
    endGetData,
    endGetObj,
    endQuery,
    endSendObj,
    endTxn,
    getData,
    getNextQObj,
    getObj,
    spare17 = 17,  ///< no call raises this one or the last
    registerFs,
    sendData,
    sendObj,
    terminate,
    updateFs,
    spare23,
};

/// Checks that `event` is allowed now, and notes the state that follows it as pending.
int anRunStateMachine(ApiAnchor* anchor, Event event);

/// Makes the pending state the current one.
int anFinishStateMachine(ApiAnchor* anchor);

/// Finds the anchor and runs the state machine. For a call that begins a conversation with the
/// server it then makes sure that the session is alive.
int enterCall(uint32_t handle, Event event, ApiAnchor*& anchor);

/// Lets the pending state take effect if the rule of `event` says so for `result`, and returns what
/// the call returns.
int leaveCall(ApiAnchor* anchor, Event event, int result);

/// Runs `work`, a function of the handle's ApiSessData, if the call is allowed.
template <typename Work>
int16_t runCall(uint32_t handle, Event event, Work work) {
    ApiAnchor* anchor = nullptr;
    if (int code = enterCall(handle, event, anchor)) return code;
    return leaveCall(anchor, event, work(*anchor->data));
}

/// Whether a record of the application is there and has the version that this library reads.
template <typename Record>
int checkRecord(const Record* record, int whenMissing = VRN_RC_BAD_ARGUMENT) {
    if (!record) return whenMissing;
    return record->version == VRN_RECORD_VERSION ? VRN_RC_OK : VRN_RC_BAD_RECORD_VERSION;
}

/// checkRecord for a buffer, whose count of bytes used then starts at 0.
inline int resetBuffer(ApiBuffer* buffer) {
    if (int code = checkRecord(buffer, VRN_RC_NO_BUFFER)) return code;
    buffer->used = 0;
    return VRN_RC_OK;
}

/// The two results with which a call that delivers something succeeds.
constexpr bool isDelivery(int result) { return result == VRN_RC_MORE || result == VRN_RC_FINISHED; }
