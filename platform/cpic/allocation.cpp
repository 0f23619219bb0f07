// How a conversation begins and ends, on the calling and on the called side.
#include <cerrno>

#include "common/text.h"
#include "conversation.h"
#include "cpic/partner.h"

namespace {

/// The payload of the first frame.
struct AllocationImage {
    char tpName[kMaxTpName];
    char modeName[kMaxModeName];
    uint8_t securityType;
    char userId[kMaxSecurityText];
    char password[kMaxSecurityText];
};

bool isShortage(int error) {
    return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
}

CM_INT32 allocate(Conversation& conversation) {
    if (conversation.state != State::initialize) return CM_PROGRAM_STATE_CHECK;
    const SideInformation& partner = conversation.partner;
    if (partner.partnerLu.empty() || partner.tpName.empty()) {
        return conversation.end(CM_PARAMETER_ERROR);
    }
    int socket = callPartner(partner.partnerLu);
    if (socket < 0) {
        return conversation.end(isShortage(errno) ? CM_ALLOCATE_FAILURE_RETRY
                                                  : CM_ALLOCATE_FAILURE_NO_RETRY);
    }

    AllocationImage image{};
    padText(image.tpName, partner.tpName, '\0');
    padText(image.modeName, partner.modeName, '\0');
    image.securityType = conversation.securityType;
    if (conversation.securityType == CM_SECURITY_PROGRAM) {
        padText(image.userId, conversation.userId, '\0');
        padText(image.password, conversation.password, '\0');
    }
    conversation.channel = std::make_unique<Channel>(socket);
    conversation.channel->queue(FrameKind::allocation, 0, bytesOf(image));
    conversation.state = State::send;
    wipe(image);
    wipe(conversation.password.data(), conversation.password.size());
    return CM_OK;
}

/// Ends the conversation so that the partner's call gives `reason`, if it is still there.
void hangUp(Conversation& conversation, CM_INT32 reason) {
    conversation.state = State::ended;
    if (!conversation.channel) return;
    conversation.channel->queue(FrameKind::end, reason);
    conversation.channel->flush();
}

bool mayEndNormally(Conversation& conversation) {
    if (conversation.state == State::send) return conversation.record.atBoundary();
    const Frame* frame = conversation.channel ? conversation.channel->oldest(false) : nullptr;
    return frame != nullptr && frame->kind == FrameKind::end &&
           frame->code == CM_DEALLOCATED_NORMAL;
}

CM_INT32 deallocate(Conversation& conversation) {
    bool abend = conversation.deallocateType == CM_DEALLOCATE_ABEND;
    bool normal = !abend && mayEndNormally(conversation);
    hangUp(conversation, normal ? CM_DEALLOCATED_NORMAL : CM_DEALLOCATED_ABEND);
    return normal || abend ? CM_OK : CM_PROGRAM_STATE_CHECK;
}

}  // namespace

void CMALLC(const ConversationId* id, CM_INT32* rc) { *rc = withConversation(id, allocate); }

void CMDEAL(const ConversationId* id, CM_INT32* rc) { *rc = withConversation(id, deallocate); }

CM_INT32 cpicAccept(int caller, ConversationId* id, Allocation* allocation) {
    auto channel = std::make_unique<Channel>(caller);
    const Frame* first = channel->oldest(true);
    if (first->kind != FrameKind::allocation || first->unread.size() != sizeof(AllocationImage)) {
        return CM_RESOURCE_FAILURE_NO_RETRY;
    }
    auto image = ByteReader(first->unread).read<AllocationImage>();
    channel->dropOldest();

    *allocation = {};
    copyText(allocation->tpName, fieldText(image.tpName));
    copyText(allocation->modeName, fieldText(image.modeName));
    allocation->securityType = image.securityType;
    if (image.securityType == CM_SECURITY_SAME) {
        copyText(allocation->userId, callerName(caller));
    } else if (image.securityType == CM_SECURITY_PROGRAM) {
        copyText(allocation->userId, fieldText(image.userId));
        copyText(allocation->password, fieldText(image.password));
    }
    wipe(image);

    Conversation& conversation = addConversation(id);
    conversation.state = State::receive;
    conversation.accepted = true;
    conversation.partner = {"", allocation->modeName, allocation->tpName};
    conversation.channel = std::move(channel);
    return CM_OK;
}

void cpicReject(const ConversationId* id, CM_INT32 reason) {
    withConversation(id, [&](Conversation& conversation) {
        hangUp(conversation, reason);
        return CM_OK;
    });
}
