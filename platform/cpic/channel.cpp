// Writes and reads the frames of one socket.
#include "channel.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "common/endian.h"
#include "cpic/cpic.h"

namespace {

struct FrameHeader {
    FrameKind kind;
    uint8_t code;
    be16 length;  ///< of the payload that follows
};

constexpr size_t kLongestFrame = sizeof(FrameHeader) + UINT16_MAX;
constexpr size_t kOutputSize = 66 * 1024;  // two of the longest records
constexpr size_t kInputSize = 3 * kLongestFrame;

}  // namespace

Channel::Channel(int socket) : socket_(socket), input_(new uint8_t[kInputSize]) {
    output_.reserve(kOutputSize);
}

Channel::~Channel() { close(socket_); }

bool Channel::wantsFlush(size_t size) const {
    return output_.size() + sizeof(FrameHeader) + size > kOutputSize;
}

void Channel::queue(FrameKind kind, uint8_t code, Bytes payload) {
    FrameHeader header{kind, code, static_cast<uint16_t>(payload.size())};
    lastQueued_ = output_.size();
    for (Bytes part : {bytesOf(header), payload}) {
        output_.insert(output_.end(), part.begin(), part.end());
    }
}

void Channel::queueTurn() {
    if (output_.empty() || FrameKind{output_[lastQueued_]} != FrameKind::data) {
        return queue(FrameKind::lastData);
    }
    output_[lastQueued_] = static_cast<uint8_t>(FrameKind::lastData);
}

void Channel::dropQueued() { output_.clear(); }

bool Channel::flush() {
    Bytes rest = output_;
    while (!rest.empty()) {
        ssize_t count = TEMP_FAILURE_RETRY(send(socket_, rest.data(), rest.size(), MSG_NOSIGNAL));
        if (count < 0) break;
        rest = rest.subspan(count);
    }
    output_.clear();
    return rest.empty();
}

Frame* Channel::oldest(bool wait) {
    while (!oldest_ && !parseFrame() && readMore(wait)) {
    }
    return oldest_ ? &*oldest_ : nullptr;
}

bool Channel::parseFrame() {
    ByteReader reader({&input_[parsed_], filled_ - parsed_});
    auto header = reader.read<FrameHeader>();
    Bytes payload = reader.take(header.length);
    if (!reader.ok()) return false;
    oldest_ = Frame{header.kind, header.code, payload};
    parsed_ = filled_ - reader.remaining();
    return true;
}

/// False when nothing has arrived, or nothing ever will.
bool Channel::readMore(bool wait) {
    if (parsed_ == filled_ || kInputSize - parsed_ < kLongestFrame) {
        filled_ = copyBytes({&input_[0], kInputSize}, {&input_[parsed_], filled_ - parsed_});
        parsed_ = 0;
    }
    ssize_t count = TEMP_FAILURE_RETRY(
        recv(socket_, &input_[filled_], kInputSize - filled_, wait ? 0 : MSG_DONTWAIT));
    if (count > 0) {
        filled_ += count;
    } else if (count == 0 || errno != EAGAIN) {
        oldest_ = Frame{FrameKind::end, CM_RESOURCE_FAILURE_NO_RETRY};
    }
    return count > 0;
}
