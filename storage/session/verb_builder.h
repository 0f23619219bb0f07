// The bounded builder of outgoing verbs.
//
//     VerbBuilder<FsQryVerb> verb(session);
//     verb->node = verb.addUpperText(node);
//     verb->pattern = verb.addPattern(pattern);
//     return verb.send();
#pragma once

#include <string_view>

#include "session/session.h"

/// The part of VerbBuilder that is the same for every verb: the variable area and the sending.
/// Each `add` packs one more field behind the last and returns its descriptor. Once a field does
/// not fit the buffer, nothing more is added and the verb cannot be sent.
class VerbPacker {
public:
    /// Bytes, or a text that travels as it is.
    VarFieldDesc add(Bytes bytes);
    VarFieldDesc add(std::string_view text) { return add(asBytes(text)); }
    /// A text in the server's code set.
    VarFieldDesc addText(std::string_view text);
    /// A text in upper case and in the server's code set, as node names travel.
    VarFieldDesc addUpperText(std::string_view text);
    /// A pattern with its wildcards encoded, in the server's code set.
    VarFieldDesc addPattern(std::string_view pattern);
    /// A pattern with its wildcards encoded, otherwise as it is.
    VarFieldDesc addRawPattern(std::string_view pattern);

    /// All that has been added, as one field: for a list that is added entry by entry.
    VarFieldDesc variableArea() const;

    /// The bytes of a field that has been added.
    MutableBytes field(VarFieldDesc descriptor) const;

    /// False once something has not fitted.
    bool ok() const { return writer_.ok(); }
    /// The length of the verb so far.
    size_t size() const { return writer_.size(); }

protected:
    VerbPacker(Session& session, MutableBytes buffer, size_t fixedSize);
    int sendWith(Bytes fixedPart);

private:
    Session& session_;
    ByteWriter writer_;
    size_t fixedSize_;
};

/// Builds one verb whose fixed part is a `Verb`. The fixed part starts out zero.
template <PlainRecord Verb>
class VerbBuilder : public VerbPacker {
public:
    /// Builds in the session's verb buffer.
    explicit VerbBuilder(Session& session) : VerbBuilder(session, verbBufferOf(session)) {}
    VerbBuilder(Session& session, MutableBytes buffer)
        : VerbPacker(session, buffer, sizeof(Verb)) {}

    Verb* operator->() { return &fixed_; }

    /// Completes the header and sends. A verb that has not fitted is not sent and gives 109.
    int send(VerbType type = Verb::kType) {
        fixed_.header = verbHeader(type, size());
        return sendWith(bytesOf(fixed_));
    }

private:
    Verb fixed_{};
};

/// Sends a verb that has no variable area, leaving the session's verb buffer alone.
template <PlainRecord Verb>
int sendFixedVerb(Session& session, Verb verb) {
    verb.header = verbHeader(Verb::kType, sizeof verb);
    return sessSendVerb(session, bytesOf(verb));
}

/// Sends a verb that is its header alone, leaving the session's verb buffer alone.
inline int sendBareVerb(Session& session, VerbType type) {
    return sessSendVerb(session, bytesOf(verbHeader(type)));
}
