// One conversation, in a process of its own: a client's session, or an interrupt for another one.
#pragma once

#include <atomic>
#include <span>
#include <string>

/// A conversation's place in the memory that all the server's processes share.
struct Mailbox {
    std::atomic<uint32_t> correlator;  ///< a secret of the session and its client; 0 for none
    std::atomic<uint32_t> interrupts;  ///< received so far
};

struct ServerContext {
    std::string directory;
    std::string luName;
    std::span<Mailbox> mailboxes;
};

/// Serves the caller until either side ends the conversation.
void converse(const ServerContext& server, Mailbox& own, int caller);
