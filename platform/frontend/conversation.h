// One command's conversation with the back end that all front ends of one parent process share.
#pragma once

#include <sys/types.h>

#include "protocol.h"

/// Makes Ctrl-C interrupt a running command, and every other way of being ended leave no queue.
void installSignalHandlers();

/// Whether the user has pressed Ctrl-C. No command is sent while this holds.
bool wasInterrupted();
void setInterrupted(bool value);

/// Makes Ctrl-C break off a system call that waits, or lets the call go on.
void setInterruptBreaksWaits(bool breaks);

/// Dies of the Ctrl-C, if there was one. Only that makes a shell leave its loop or script.
void endIfInterrupted();

/// Writes "vek: <text>" on standard error. Returns false, for the failure that it reports.
bool complain(std::string_view text);

/// Whatever returns false has complained.
class Conversation {
public:
    explicit Conversation(bool autocommit);
    Conversation(const Conversation&) = delete;
    ~Conversation();

    /// The command to send, and then its latest reply.
    Block block{};

    int32_t sqlcode() const { return block.outcome.sqlcode; }

    /// Starts the back end when there is none, waits for its attention, sends the block and waits
    /// for the first reply. Once the back end listens, a further command goes straight to it.
    bool ask(Request request);

    /// Print the lines that arrive, up to the next reply or up to the last line.
    bool awaitReply() { return receiveUntil(Awaited::reply); }
    bool awaitLastLine() { return receiveUntil(Awaited::lastLine); }

    /// Waits until the back end has ended.
    void awaitExit();

private:
    enum class Awaited { reply, lastLine };

    bool begin();
    bool greet();
    bool send(Request request);
    bool receiveUntil(Awaited awaited);

    bool autocommit_;
    bool inStep_ = false;  ///< the back end is listening to us
    sqlo_que_desc commands_{};
};
