// The relay's thread takes one connection at a time, and passes it on verb by verb.
#include "relay.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

#include "support/hex.h"
#include "support/loopback.h"

namespace {

// A verb opens with a 16-bit length that counts these four bytes too, then its type at offset 2
// and 0xA5 at offset 3.
constexpr size_t kHeaderSize = 4;

uint8_t typeOf(const std::string& verb) { return verb[2]; }

bool receiveMore(int socket, std::string& bytes, size_t count) {
    bytes.resize(bytes.size() + count);
    return count == 0 || recv(socket, &bytes[bytes.size() - count], count, MSG_WAITALL) ==
                             static_cast<ssize_t>(count);
}

// MSG_NOSIGNAL turns a send to an end that has gone into an error, where SIGPIPE would by default
// end the test process.
void sendAll(int socket, std::string_view bytes) {
    send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

}  // namespace

std::string framed(Verb type, std::string_view body) {
    return Image()
        .put16(0, kHeaderSize + body.size())
        .put8(2, type)
        .put8(3, 0xA5)
        .bytes.append(body);
}

std::string committed() { return fromHex("0006 13 a5 01 00"); }
std::string aborted(uint8_t reason) { return fromHex("0006 13 a5 02") + static_cast<char>(reason); }

// Members are built in the order of their declaration, and thread_ is the last, so serve() finds
// all the others ready.
Relay::Relay(uint16_t serverPort)
    : serverPort_(serverPort), listener_(listenOnLoopback(port_)), thread_([this] { serve(); }) {}

Relay::~Relay() {
    // The shutdown wakes accept4() in serve(). The close waits for the join, so that the
    // descriptor is not reused while the thread still works with it.
    shutdown(listener_, SHUT_RDWR);
    thread_.join();
    close(listener_);
}

void Relay::answer(Verb type, std::string reply, int passed) {
    std::lock_guard lock(mutex_);
    replies_[type] = {std::move(reply), passed};
}

void Relay::answerAndCut(Verb type, std::string reply, int passed) {
    std::lock_guard lock(mutex_);
    replies_[type] = {std::move(reply), passed, true};
}

void Relay::precede(Verb type, std::string stray) {
    std::lock_guard lock(mutex_);
    replies_[type] = {std::move(stray), 0, false, true};
}

void Relay::stopAnswering(Verb type) {
    std::lock_guard lock(mutex_);
    replies_.erase(type);
}

void Relay::cutAt(int nth) {
    std::lock_guard lock(mutex_);
    countdown_ = nth;
}

bool Relay::endCutting() {
    std::lock_guard lock(mutex_);
    // A countdown_ of 0 means that the cut has happened, or that none was asked for.
    return std::exchange(countdown_, 0) == 0;
}

std::vector<std::string> Relay::sent(const std::vector<Verb>& types) {
    std::lock_guard lock(mutex_);
    // Verbs of other types are thrown away too, so an empty list of types just clears the record.
    std::erase_if(sent_, [&](const std::string& verb) {
        return std::find(types.begin(), types.end(), typeOf(verb)) == types.end();
    });
    return std::exchange(sent_, {});
}

void Relay::serve() {
    for (int library; (library = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) {
        int server = connectToLoopback(serverPort_);
        pollfd ends[] = {{library, POLLIN}, {server, POLLIN}};
        // If the server cannot be reached, `open` starts out false and the library's connection is
        // closed at once.
        for (bool open = server >= 0; open && poll(ends, 2, -1) > 0;) {
            open = ends[0].revents ? pass(library, server, true) : pass(server, library, false);
        }
        close(library);
        close(server);
    }
}

bool Relay::pass(int from, int to, bool fromLibrary) {
    std::string verb;
    if (!receiveMore(from, verb, kHeaderSize) ||
        !receiveMore(from, verb, Image(verb).get16(0) - kHeaderSize)) {
        return false;
    }
    std::unique_lock lock(mutex_);
    // Verbs count in both directions, answered ones included. cutAt(1) cuts the very next one.
    bool cut = countdown_ > 0 && --countdown_ == 0;
    if (fromLibrary) sent_.push_back(verb);
    auto reply = fromLibrary ? replies_.find(typeOf(verb)) : replies_.end();
    if (reply != replies_.end() && reply->second.passed > 0) {
        --reply->second.passed;
    } else if (reply != replies_.end() && reply->second.passedOn) {
        // The server's reply is read only once this verb has been passed on.
        sendAll(from, reply->second.bytes);
    } else if (reply != replies_.end()) {
        // The reply goes back to the sender in place of the verb. An empty one just swallows the
        // verb.
        verb = reply->second.bytes;
        to = from;
        cut = cut || reply->second.cut;
    }
    // Unlocked before the send, so that one that blocks does not hold up the test's own calls.
    lock.unlock();
    sendAll(to, std::string_view(verb).substr(0, cut ? verb.size() / 2 : verb.size()));
    return !cut;
}
