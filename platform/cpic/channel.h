// Frames on a conversation's socket, buffered in both directions so that a turn which fits the
// buffer costs one write and one read.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "common/bytes.h"

enum class FrameKind : uint8_t {
    allocation = 1,
    data,
    lastData,  ///< data, perhaps none, and then the send right
    requestToSend,
    error,   ///< from the sender; the code is the receiver's return code
    purge,   ///< from the receiver, which discards frames until `purged`
    purged,  ///< the answer to `purge`
    end,     ///< the code is the partner's return code
};

struct Frame {
    FrameKind kind;
    uint8_t code;
    Bytes unread;
};

class Channel {
public:
    /// Takes over the socket.
    explicit Channel(int socket);
    Channel(const Channel&) = delete;
    ~Channel();

    /// Tells whether what is queued should go out before `size` more bytes join it.
    bool wantsFlush(size_t size) const;
    void queue(FrameKind kind, uint8_t code = 0, Bytes payload = {});
    /// Queues the send right, in the frame of the last data if that is still here.
    void queueTurn();
    void dropQueued();
    /// Writes what is queued; false when the partner is gone.
    bool flush();

    /// The oldest frame that has not been dropped; null when none has arrived and `wait` is false.
    /// A socket that closes gives an `end` frame.
    Frame* oldest(bool wait);
    void dropOldest() { oldest_.reset(); }

private:
    bool parseFrame();
    bool readMore(bool wait);

    int socket_;
    std::vector<uint8_t> output_;
    size_t lastQueued_ = 0;  ///< where the last frame of output_ begins
    std::unique_ptr<uint8_t[]> input_;
    size_t parsed_ = 0;
    size_t filled_ = 0;
    std::optional<Frame> oldest_;
};
