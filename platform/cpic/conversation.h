// The conversations of this process and their states.
#pragma once

#include <memory>
#include <string>

#include "channel.h"
#include "cpic/cpic.h"
#include "network.h"

/// Follows the boundaries of logical records through a stream of bytes.
class RecordCursor {
public:
    bool atBoundary() const { return seen_ == 0; }
    /// False once a record has announced a length that cannot hold its own prefix.
    bool ok() const { return ok_; }

    /// Passes the bytes of `data` that belong to the current record, and gives their count.
    size_t passRecord(Bytes data);
    void passAll(Bytes data);

private:
    size_t seen_ = 0;
    size_t length_ = 0;
    bool ok_ = true;
};

enum class State { initialize, send, receive, ended };

struct Conversation {
    State state = State::initialize;
    SideInformation partner;
    std::string userId;
    std::string password;
    CM_INT32 securityType = CM_SECURITY_NONE;
    CM_INT32 fill = CM_FILL_LL;
    CM_INT32 receiveType = CM_RECEIVE_AND_WAIT;
    CM_INT32 deallocateType = CM_DEALLOCATE_SYNC_LEVEL;

    std::unique_ptr<Channel> channel;  ///< from allocation on
    bool accepted = false;             ///< this is the side that was called
    bool partnerWantsToSend = false;
    RecordCursor record;

    /// Marks the conversation as over and hands `rc` back.
    CM_INT32 end(CM_INT32 rc) {
        state = State::ended;
        return rc;
    }
};

/// A new conversation under an identifier that this process has not used before.
Conversation& addConversation(ConversationId* id);
Conversation* findConversation(const ConversationId* id);
void removeConversation(const ConversationId* id);

/// The frame of every call: gives the result of `action` for the conversation that `id` names, and
/// forgets a conversation that has ended.
template <typename Action>
CM_INT32 withConversation(const ConversationId* id, Action action) {
    Conversation* conversation = findConversation(id);
    if (conversation == nullptr) return CM_PROGRAM_PARAMETER_CHECK;
    CM_INT32 rc = action(*conversation);
    if (conversation->state == State::ended) removeConversation(id);
    return rc;
}
