// Data, errors and the send right on a conversation that has been allocated.
#include <algorithm>
#include <utility>

#include "conversation.h"

namespace {

constexpr CM_INT32 kLongestTransfer = 32767;

bool isData(const Frame& frame) {
    return frame.kind == FrameKind::data || frame.kind == FrameKind::lastData;
}

/// The oldest frame, after noting any requests for the send right that come before it.
Frame* nextFrame(Conversation& conversation, bool wait) {
    for (;;) {
        Frame* frame = conversation.channel->oldest(wait);
        if (frame == nullptr || frame->kind != FrameKind::requestToSend) return frame;
        conversation.partnerWantsToSend = true;
        conversation.channel->dropOldest();
    }
}

/// Acts on the oldest frame, which is not data for a receive, and gives the call's return code.
CM_INT32 takeNotice(Conversation& conversation, Frame notice) {
    Channel& channel = *conversation.channel;
    channel.dropOldest();
    conversation.record = {};
    switch (notice.kind) {
        case FrameKind::error: return notice.code;
        case FrameKind::end: return conversation.end(notice.code);
        case FrameKind::purge:
            channel.dropQueued();
            channel.queue(FrameKind::purged);
            channel.flush();
            conversation.state = State::receive;
            return CM_PROGRAM_ERROR_PURGING;
        default: return conversation.end(CM_RESOURCE_FAILURE_NO_RETRY);
    }
}

/// Writes what is queued. A partner that has gone may have said why.
CM_INT32 writeOut(Conversation& conversation) {
    Channel& channel = *conversation.channel;
    if (channel.flush()) return CM_OK;
    while (const Frame* frame = channel.oldest(false)) {
        if (frame->kind == FrameKind::end) return conversation.end(frame->code);
        channel.dropOldest();
    }
    return conversation.end(CM_RESOURCE_FAILURE_NO_RETRY);
}

/// A sender listens only when it writes without passing the turn; a receive comes soon otherwise.
CM_INT32 flush(Conversation& conversation) {
    if (conversation.state != State::send) return CM_PROGRAM_STATE_CHECK;
    if (const Frame* notice = nextFrame(conversation, false)) {
        return takeNotice(conversation, *notice);
    }
    return writeOut(conversation);
}

CM_INT32 send(Conversation& conversation, Bytes data) {
    if (conversation.state != State::send) return CM_PROGRAM_STATE_CHECK;
    RecordCursor after = conversation.record;
    after.passAll(data);
    if (!after.ok()) return CM_PROGRAM_PARAMETER_CHECK;

    if (conversation.channel->wantsFlush(data.size())) {
        if (CM_INT32 rc = flush(conversation)) return rc;
    }
    if (!data.empty()) conversation.channel->queue(FrameKind::data, 0, data);
    conversation.record = after;
    return CM_OK;
}

CM_INT32 passTurn(Conversation& conversation) {
    if (conversation.state != State::send || !conversation.record.atBoundary()) {
        return CM_PROGRAM_STATE_CHECK;
    }
    conversation.state = State::receive;
    conversation.channel->queueTurn();
    return writeOut(conversation);
}

struct Delivery {
    size_t length = 0;
    CM_INT32 data = CM_NO_DATA_RECEIVED;
    CM_INT32 status = CM_NO_STATUS_RECEIVED;
};

/// Moves what the fill characteristic allows from a data frame to the buffer.
void deliver(Conversation& conversation, Frame& frame, MutableBytes buffer, Delivery& delivery) {
    MutableBytes room = buffer.subspan(delivery.length);
    Bytes piece = frame.unread.first(std::min(frame.unread.size(), room.size()));
    if (conversation.fill == CM_FILL_BUFFER) {
        conversation.record.passAll(piece);
        delivery.data = CM_DATA_RECEIVED;
    } else {
        piece = piece.first(conversation.record.passRecord(piece));
        bool complete = !piece.empty() && conversation.record.atBoundary();
        delivery.data = complete ? CM_COMPLETE_DATA_RECEIVED : CM_INCOMPLETE_DATA_RECEIVED;
    }
    delivery.length += copyBytes(room, piece);
    frame.unread = frame.unread.subspan(piece.size());
}

CM_INT32 receive(Conversation& conversation, MutableBytes buffer, Delivery& delivery) {
    bool wait = conversation.receiveType == CM_RECEIVE_AND_WAIT;
    if (conversation.state != State::receive) {
        if (CM_INT32 rc = wait ? passTurn(conversation) : CM_PROGRAM_STATE_CHECK) return rc;
    }
    do {
        Frame* frame = nextFrame(conversation, wait);
        if (frame == nullptr || !isData(*frame)) {
            if (delivery.length > 0) break;  // a notice waits for the next call
            return frame != nullptr ? takeNotice(conversation, *frame) : CM_UNSUCCESSFUL;
        }
        if (!frame->unread.empty()) deliver(conversation, *frame, buffer, delivery);
        if (!frame->unread.empty()) break;

        if (frame->kind == FrameKind::lastData) {
            conversation.state = State::send;
            delivery.status = CM_SEND_RECEIVED;
        }
        conversation.channel->dropOldest();
    } while (conversation.state == State::receive && delivery.length < buffer.size() &&
             delivery.data != CM_COMPLETE_DATA_RECEIVED);
    return CM_OK;
}

/// Discards what the partner sends until it has seen the error and yielded the send right.
CM_INT32 purge(Conversation& conversation) {
    conversation.channel->queue(FrameKind::purge);
    if (CM_INT32 rc = writeOut(conversation)) return rc;
    for (;;) {
        Frame frame = *nextFrame(conversation, true);
        // When both sides report an error at once, the called one yields.
        bool yield = frame.kind == FrameKind::purge && conversation.accepted;
        if (yield || frame.kind == FrameKind::end) return takeNotice(conversation, frame);
        conversation.channel->dropOldest();
        if (frame.kind == FrameKind::purged) break;
    }
    conversation.state = State::send;
    return CM_OK;
}

CM_INT32 sendError(Conversation& conversation) {
    if (conversation.state == State::initialize) return CM_PROGRAM_STATE_CHECK;
    bool truncates = !std::exchange(conversation.record, {}).atBoundary();
    if (conversation.state == State::receive) return purge(conversation);
    conversation.channel->queue(FrameKind::error,
                                truncates ? CM_PROGRAM_ERROR_TRUNC : CM_PROGRAM_ERROR_NO_TRUNC);
    return flush(conversation);
}

/// The frame of a call that also reports, once, that the partner has asked for the send right.
template <typename Action>
CM_INT32 reportingRequests(const ConversationId* id, CM_INT32* requestToSend, Action action) {
    *requestToSend = CM_REQ_TO_SEND_NOT_RECEIVED;
    return withConversation(id, [&](Conversation& conversation) {
        CM_INT32 rc = action(conversation);
        if (rc == CM_OK && std::exchange(conversation.partnerWantsToSend, false)) {
            *requestToSend = CM_REQ_TO_SEND_RECEIVED;
        }
        return rc;
    });
}

bool isTransferLength(CM_INT32 length) { return length >= 0 && length <= kLongestTransfer; }

}  // namespace

void CMSEND(const ConversationId* id, const void* data, const CM_INT32* length,
            CM_INT32* requestToSend, CM_INT32* rc) {
    *rc = reportingRequests(id, requestToSend, [&](Conversation& conversation) -> CM_INT32 {
        if (!isTransferLength(*length)) return CM_PROGRAM_PARAMETER_CHECK;
        return send(conversation, Bytes(static_cast<const uint8_t*>(data), *length));
    });
}

void CMFLUS(const ConversationId* id, CM_INT32* rc) { *rc = withConversation(id, flush); }

void CMPTR(const ConversationId* id, CM_INT32* rc) { *rc = withConversation(id, passTurn); }

void CMRCV(const ConversationId* id, void* buffer, const CM_INT32* requestedLength,
           CM_INT32* dataReceived, CM_INT32* receivedLength, CM_INT32* status,
           CM_INT32* requestToSend, CM_INT32* rc) {
    Delivery delivery;
    *rc = reportingRequests(id, requestToSend, [&](Conversation& conversation) -> CM_INT32 {
        if (!isTransferLength(*requestedLength)) return CM_PROGRAM_PARAMETER_CHECK;
        MutableBytes room(static_cast<uint8_t*>(buffer), *requestedLength);
        return receive(conversation, room, delivery);
    });
    *dataReceived = delivery.data;
    *receivedLength = static_cast<CM_INT32>(delivery.length);
    *status = delivery.status;
}

void CMRTS(const ConversationId* id, CM_INT32* rc) {
    *rc = withConversation(id, [](Conversation& conversation) -> CM_INT32 {
        if (conversation.state != State::receive) return CM_PROGRAM_STATE_CHECK;
        conversation.channel->queue(FrameKind::requestToSend);
        conversation.channel->flush();  // the next receive tells of a partner that has gone
        return CM_OK;
    });
}

void CMTRTS(const ConversationId* id, CM_INT32* requestToSend, CM_INT32* rc) {
    *rc = reportingRequests(id, requestToSend, [](Conversation& conversation) -> CM_INT32 {
        if (conversation.state == State::initialize) return CM_PROGRAM_STATE_CHECK;
        nextFrame(conversation, false);
        return CM_OK;
    });
}

void CMSERR(const ConversationId* id, CM_INT32* requestToSend, CM_INT32* rc) {
    *rc = reportingRequests(id, requestToSend, sendError);
}
