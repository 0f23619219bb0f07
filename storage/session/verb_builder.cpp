// Packs the variable fields of an outgoing verb.
#include "session/verb_builder.h"

#include "services/code_set.h"
#include "services/return_codes.h"
#include "services/words.h"

// Lays an outgoing verb out in one buffer: room for the fixed part first, then the variable
// fields, appended one behind the other and converted in place. Descriptors count from the end of
// the fixed part. sendWith fills the reserved room last, since the length and the descriptors are
// complete only then.
VerbPacker::VerbPacker(Session& session, MutableBytes buffer, size_t fixedSize)
    : session_(session), writer_(buffer), fixedSize_(fixedSize) {
    writer_.reserve(fixedSize);
}

VarFieldDesc VerbPacker::add(Bytes bytes) {
    // Taken before the append, which moves size(): with a fixed part of 12 bytes and 5 already
    // added, size() is 17 and the offset 5.
    size_t offset = size() - fixedSize_;
    writer_.append(bytes);
    if (!ok()) return {};
    return {static_cast<uint16_t>(offset), static_cast<uint16_t>(bytes.size())};
}

VarFieldDesc VerbPacker::addText(std::string_view text) {
    VarFieldDesc added = add(text);
    Cvt2ServerCS(session_.serverCodeSet, field(added));
    return added;
}

// Upper case comes first, while the bytes are still in the caller's code set.
VarFieldDesc VerbPacker::addUpperText(std::string_view text) {
    VarFieldDesc added = add(text);
    MemUpper(field(added));
    Cvt2ServerCS(session_.serverCodeSet, field(added));
    return added;
}

VarFieldDesc VerbPacker::addPattern(std::string_view pattern) {
    VarFieldDesc added = addRawPattern(pattern);
    Cvt2ServerCS(session_.serverCodeSet, field(added));
    return added;
}

VarFieldDesc VerbPacker::addRawPattern(std::string_view pattern) {
    VarFieldDesc added = add(pattern);
    EncodePattern(field(added));
    return added;
}

VarFieldDesc VerbPacker::variableArea() const {
    return {0, static_cast<uint16_t>(ok() ? size() - fixedSize_ : 0)};
}

// Length 0 also covers the descriptor of a failed add, so the conversions then get an empty span.
MutableBytes VerbPacker::field(VarFieldDesc descriptor) const {
    if (descriptor.length == 0) return {};
    return writer_.written().subspan(fixedSize_ + descriptor.offset, descriptor.length);
}

int VerbPacker::sendWith(Bytes fixedPart) {
    // A session without a buffer is not initialised, so the fault is the calling order.
    if (!ok()) return session_.verbBuffer ? rc::kInvalidArgument : rc::kProtocolViolation;
    copyBytes(writer_.written(), fixedPart);
    return sessSendVerb(session_, writer_.written());
}
