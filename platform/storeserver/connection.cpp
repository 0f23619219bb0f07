// Frames verbs, and buffers them in both directions.
#include "connection.h"

#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

constexpr size_t kBatch = 256 * 1024;
constexpr int kSilenceMillis = 250;

}  // namespace

void Connection::hangUp(const char* complaint) {
    if (open_) {
        std::fprintf(stderr, "vrnserv: closing a connection at verb %d: %s\n",
                     static_cast<int>(type_), complaint);
    }
    open_ = false;
}

void Connection::readSome() {
    if (inputStart_ > 0) {
        memmove(input_.data(), input_.data() + inputStart_, unread());
        inputEnd_ = unread();
        inputStart_ = 0;
    }
    if (input_.size() < inputEnd_ + kBatch) input_.resize(inputEnd_ + kBatch);
    ssize_t count = TEMP_FAILURE_RETRY(recv(socket_, &input_[inputEnd_], kBatch, 0));
    if (count > 0) {
        inputEnd_ += count;
    } else {
        open_ = false;
    }
}

bool Connection::await(size_t count) {
    while (open_ && unread() < count) readSome();
    return open_;
}

bool Connection::receive() {
    flush();
    body_.clear();
    if (!await(sizeof(Frame))) return false;
    auto frame = ByteReader(asBytes(input_).subspan(inputStart_)).read<Frame>();
    type_ = frame.type;
    if (frame.marker != kFrameMarker || frame.length < sizeof frame ||
        frame.length > kLongestVerb) {
        hangUp("the frame is malformed");
    }
    if (!await(frame.length)) return false;
    body_.assign(input_, inputStart_ + sizeof frame, frame.length - sizeof frame);
    inputStart_ += frame.length;
    return true;
}

bool Connection::expect(VerbType expected) {
    if (receive() && type_ == VerbType::signOff) open_ = false;
    if (type_ != expected) hangUp("another verb was expected");
    return open_;
}

std::string Connection::field(Field place) {
    if (place.length == 0) return {};
    if (size_t{place.offset} + place.length > fields_.size()) {
        hangUp("a field lies outside its verb");
    }
    return std::string(open_ ? fields_.substr(place.offset, place.length) : "");
}

void Connection::sendBytes(VerbType type, std::string_view body) {
    size_t length = sizeof(Frame) + body.size();
    if (length > kLongestVerb) hangUp("the reply would not fit a verb");
    output_ += asText(bytesOf(Frame{static_cast<uint16_t>(length), type, kFrameMarker}));
    output_ += body;
    if (output_.size() >= kBatch) flush();
}

// A client may still be sending its list while the first objects go out. Neither side would move
// again unless that input is taken meanwhile.
void Connection::flush() {
    for (std::string_view rest = output_; open_ && !rest.empty();) {
        ssize_t count = ::send(socket_, rest.data(), rest.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (count >= 0) {
            rest.remove_prefix(count);
        } else if (errno == EAGAIN) {
            pollfd waiting{socket_, POLLIN | POLLOUT};
            if (poll(&waiting, 1, -1) > 0 && (waiting.revents & POLLIN)) readSome();
        } else if (errno != EINTR) {
            open_ = false;
        }
    }
    output_.clear();
}

bool Connection::hasMoreToSay() {
    flush();
    for (int undelivered = 1; open_ && unread() == 0 && undelivered > 0;) {
        if (ioctl(socket_, SIOCOUTQ, &undelivered) != 0) undelivered = 0;
        pollfd waiting{socket_, POLLIN};
        if (poll(&waiting, 1, kSilenceMillis) > 0) readSome();
    }
    return open_ && unread() > 0;
}
