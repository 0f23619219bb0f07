// The checked reader that every received verb passes through.
//
//     VerbReader verb(session);
//     if (int code = verb.receive()) return code;
//     auto reply = verb.fixed<FsQryRespVerb>();
//     verb.text(reply.name, name);
//     if (!verb.ok()) return rc::kProtocolViolation;
#pragma once

#include <span>

#include "session/session.h"

/// Reads the verb that a buffer holds, and never past that verb's end. The first read that does not
/// fit fails the reader until the next receive, and gives zeroes or nothing, so one test of ok()
/// can follow several reads.
class VerbReader {
public:
    /// Reads the session's verb buffer, beginning with the verb that lies there now.
    explicit VerbReader(Session& session) : VerbReader(session, verbBufferOf(session)) {}
    VerbReader(Session& session, MutableBytes buffer) : session_(session), buffer_(buffer) {}

    /// Receives the next verb into the buffer. Returns the code of sessRecvVerb.
    int receive();
    /// The same, sending what it can of a Data verb's body to `data`, as sessRecvVerbInto does. The
    /// body() then begins with the `taken` bytes of room for what went there.
    int receive(MutableBytes data, size_t& taken);

    bool ok() const { return ok_; }
    VerbType type() const { return headerOf(buffer_).type; }
    /// The whole verb, and all of it that follows the header.
    Bytes bytes() const { return verbIn(buffer_); }
    Bytes body() const;

    /// The fixed part, which also tells the reader where the variable area begins. Fails when the
    /// verb is of another type or too short.
    template <PlainRecord Verb>
    Verb fixed() {
        Verb verb{};
        readFixed(Verb::kType, mutableBytesOf(verb));
        return verb;
    }

    /// A field of the variable area. Fails when it lies outside the verb.
    Bytes field(VarFieldDesc descriptor);

    /// Copies a text field out, terminated and in the client's code set. Also fails when the text
    /// does not fit `out`, which is then left empty.
    void text(VarFieldDesc descriptor, std::span<char> out);
    /// The same for a text that travels as it is.
    void rawText(VarFieldDesc descriptor, std::span<char> out);
    /// text() of as much of the field as `out` holds: for names and types that other clients or the
    /// server may make longer than this library's.
    void cutText(VarFieldDesc descriptor, std::span<char> out);

private:
    void readFixed(VerbType wanted, MutableBytes fixedPart);

    Session& session_;
    MutableBytes buffer_;
    Bytes variableArea_;
    bool ok_ = true;
};
