// One client's socket, read and written a verb at a time.
#pragma once

#include <string>
#include <string_view>

#include "common/bytes.h"
#include "wire.h"

/// The bytes behind the fixed part of a verb that is being built.
struct Fields {
    std::string bytes;

    Field add(std::string_view content) {
        bytes += content;
        return {static_cast<uint16_t>(bytes.size() - content.size()),
                static_cast<uint16_t>(content.size())};
    }
};

/// The first failure ends a connection for good: from then on nothing is sent or received, and what
/// is read of the last verb is empty.
class Connection {
public:
    explicit Connection(int socket) : socket_(socket) {}

    bool isOpen() const { return open_; }
    /// Ends the connection because the client broke the protocol, and says so on standard error.
    void hangUp(const char* complaint);

    /// Sends what is waiting and receives the next verb.
    bool receive();
    /// The same, but any other verb than the expected one ends the connection.
    bool expect(VerbType expected);

    VerbType type() const { return type_; }
    std::string_view body() const { return body_; }

    /// The fixed part of the last verb. To be read before its fields.
    template <PlainRecord Fixed>
    Fixed fixedPart() {
        ByteReader reader(asBytes(body_));
        auto fixed = reader.read<Fixed>();
        if (!reader.ok()) hangUp("a verb is shorter than its fixed part");
        fields_ = asText(reader.rest());
        return fixed;
    }
    std::string field(Field place);

    void sendBytes(VerbType type, std::string_view body = {});

    template <PlainRecord Fixed>
    void send(VerbType type, const Fixed& fixed, const Fields& fields = {}) {
        sendBytes(type, std::string(asText(bytesOf(fixed))) + fields.bytes);
    }

    void flush();

    /// Whether another verb comes before the client has taken all that was sent and kept silent for
    /// a moment.
    bool hasMoreToSay();

private:
    size_t unread() const { return inputEnd_ - inputStart_; }
    bool await(size_t count);
    void readSome();

    int socket_;
    bool open_ = true;
    std::string input_;
    size_t inputStart_ = 0;
    size_t inputEnd_ = 0;
    std::string output_;
    VerbType type_{};
    std::string body_;
    std::string_view fields_;
};
