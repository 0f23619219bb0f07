// The call-order table and the state machine that walks it.
#include "api/call_order.h"

#include "api/session_control.h"
#include "services/trace.h"

namespace {

struct Transition {
    CallState state;
    Event event;
    CallState next;
};

constexpr Transition sTable[] = {
    {stIdle, Event::beginTxn, stTxn},
    {stIdle, Event::terminate, stTerminated},
    {stIdle, Event::spare17, stIdle},
    {stIdle, Event::registerFs, stIdle},
    {stIdle, Event::deleteFs, stIdle},
    {stIdle, Event::updateFs, stIdle},
    {stIdle, Event::changePw, stIdle},
    {stIdle, Event::bindMc, stIdleBound},
    {stIdle, Event::beginGetData, stGetBegun},
    {stIdle, Event::beginQuery, stQuery},
    {stIdle, Event::spare23, stIdle},

    {stIdleBound, Event::beginTxn, stTxnBound},
    {stIdleBound, Event::terminate, stTerminated},
    {stIdleBound, Event::spare17, stIdleBound},
    {stIdleBound, Event::registerFs, stIdleBound},
    {stIdleBound, Event::deleteFs, stIdleBound},
    {stIdleBound, Event::updateFs, stIdleBound},
    {stIdleBound, Event::changePw, stIdleBound},
    {stIdleBound, Event::bindMc, stIdleBound},
    {stIdleBound, Event::beginGetData, stGetBegunBound},
    {stIdleBound, Event::beginQuery, stQueryBound},
    {stIdleBound, Event::spare23, stIdleBound},

    {stTxn, Event::bindMc, stTxnBound},
    {stTxn, Event::endTxn, stIdle},
    {stTxn, Event::deleteObj, stTxn},
    {stTxn, Event::terminate, stTerminated},
    {stTxn, Event::spare23, stTxn},

    {stTxnBound, Event::bindMc, stTxnBound},
    {stTxnBound, Event::deleteObj, stTxnBound},
    {stTxnBound, Event::sendObj, stSendObj},
    {stTxnBound, Event::endTxn, stIdleBound},
    {stTxnBound, Event::terminate, stTerminated},
    {stTxnBound, Event::spare23, stTxnBound},

    {stSendObj, Event::sendData, stSendObj},
    {stSendObj, Event::endSendObj, stTxnBound},
    {stSendObj, Event::endTxn, stIdleBound},
    {stSendObj, Event::terminate, stTerminated},
    {stSendObj, Event::spare23, stSendObj},

    {stGetBegun, Event::getObj, stGetObj},
    {stGetBegun, Event::endGetData, stIdle},
    {stGetBegun, Event::terminate, stTerminated},
    {stGetBegun, Event::spare23, stGetBegun},

    {stGetBegunBound, Event::getObj, stGetObjBound},
    {stGetBegunBound, Event::endGetData, stIdleBound},
    {stGetBegunBound, Event::terminate, stTerminated},
    {stGetBegunBound, Event::spare23, stGetBegunBound},

    {stGetObj, Event::getData, stGetObj},
    {stGetObj, Event::endGetObj, stGetBegun},
    {stGetObj, Event::endGetData, stIdle},
    {stGetObj, Event::terminate, stTerminated},
    {stGetObj, Event::spare23, stGetObj},

    {stGetObjBound, Event::getData, stGetObjBound},
    {stGetObjBound, Event::endGetObj, stGetBegunBound},
    {stGetObjBound, Event::endGetData, stIdleBound},
    {stGetObjBound, Event::terminate, stTerminated},
    {stGetObjBound, Event::spare23, stGetObjBound},

    {stQuery, Event::getNextQObj, stQuery},
    {stQuery, Event::endQuery, stIdle},
    {stQuery, Event::terminate, stTerminated},
    {stQuery, Event::spare23, stQuery},

    {stQueryBound, Event::getNextQObj, stQueryBound},
    {stQueryBound, Event::endQuery, stIdleBound},
    {stQueryBound, Event::terminate, stTerminated},
    {stQueryBound, Event::spare23, stQueryBound},
};
static_assert(std::size(sTable) == 64);

bool beginsConversation(Event event) {
    return event == Event::beginTxn || event == Event::beginGetData || event == Event::beginQuery ||
           event == Event::registerFs || event == Event::deleteFs || event == Event::updateFs;
}

bool changesState(Event event, int result) {
    switch (event) {
        case Event::getObj:
        case Event::getData:
        case Event::getNextQObj: return isDelivery(result);
        case Event::endTxn:
        case Event::endGetData:
        case Event::endQuery:
        case Event::endGetObj: return true;
        case Event::deleteObj:
        case Event::updateFs:
        case Event::terminate: return false;
        default: return result == VRN_RC_OK;
    }
}

}  // namespace

int anRunStateMachine(ApiAnchor* anchor, Event event) {
    if (!anchor) {
        trPrintf(tr::kApi, "anRunStateMachine: Anchor is NULL\n");
        return VRN_RC_BAD_ARGUMENT;
    }
    bool stateKnown = false;
    for (const Transition& row : sTable) {
        if (row.state != anchor->data->state) continue;
        stateKnown = true;
        if (row.event != event) continue;
        anchor->data->pendingState = row.next;
        return VRN_RC_OK;
    }
    if (stateKnown) {
        trPrintf(tr::kApi, "anRunStateMachine: Bad sequence call, event is %d\n",
                 static_cast<int>(event));
    } else {
        trPrintf(tr::kApi, "anRunStateMachine: Session may not be initialized\n");
    }
    return VRN_RC_OUT_OF_ORDER;
}

int anFinishStateMachine(ApiAnchor* anchor) {
    if (!anchor) {
        trPrintf(tr::kApi, "anFinishStateMachine: Anchor is NULL\n");
        return VRN_RC_BAD_ARGUMENT;
    }
    ApiSessData& data = *anchor->data;
    if (data.pendingState == stNone) return VRN_RC_INTERNAL_FAULT;
    data.state = data.pendingState;
    data.pendingState = stNone;
    return VRN_RC_OK;
}

int enterCall(uint32_t handle, Event event, ApiAnchor*& anchor) {
    if (int code = anFindAnchor(handle, anchor)) return code;
    if (int code = anRunStateMachine(anchor, event)) return code;
    return beginsConversation(event) ? apiCheckSession(*anchor->data) : VRN_RC_OK;
}

int leaveCall(ApiAnchor* anchor, Event event, int result) {
    if (!changesState(event, result)) return result;
    int code = anFinishStateMachine(anchor);
    bool workFailed = result != VRN_RC_OK && !isDelivery(result);
    return code == VRN_RC_OK || workFailed ? result : code;
}
