// Takes received verbs apart without trusting their lengths and descriptors.
#include "session/verb_reader.h"

#include <algorithm>

#include "common/text.h"
#include "services/code_set.h"

// Takes a received verb apart in steps: receive() fills the buffer, readFixed copies the fixed
// part and notes where the variable area begins, and field() cuts descriptors out of that area. A
// failure stays in ok_ through later reads until the next receive().
int VerbReader::receive() {
    size_t taken = 0;
    return receive({}, taken);
}

int VerbReader::receive(MutableBytes data, size_t& taken) {
    int code = sessRecvVerbInto(session_, buffer_, data, taken);
    variableArea_ = {};
    ok_ = code == 0;
    return code;
}

Bytes VerbReader::body() const {
    ByteReader verb(bytes());
    verb.take(sizeof(VerbHeader));
    return verb.rest();
}

void VerbReader::readFixed(VerbType wanted, MutableBytes fixedPart) {
    // An unusable verb is replaced by an empty one, so that the take below fails and clears ok_.
    ByteReader verb(ok_ && type() == wanted ? bytes() : Bytes());
    copyBytes(fixedPart, verb.take(fixedPart.size()));
    variableArea_ = verb.rest();
    ok_ = verb.ok();
}

Bytes VerbReader::field(VarFieldDesc descriptor) {
    if (!ok_ || descriptor.length == 0) return {};
    ByteReader area(variableArea_);
    area.take(descriptor.offset);
    Bytes content = area.take(descriptor.length);
    ok_ = area.ok();
    return content;
}

void VerbReader::rawText(VarFieldDesc descriptor, std::span<char> out) {
    // Equality fails too, since the terminator needs a byte: 8 characters need an `out` of 9.
    if (descriptor.length >= out.size()) ok_ = false;
    copyText(out, asText(field(descriptor)));
}

void VerbReader::text(VarFieldDesc descriptor, std::span<char> out) {
    rawText(descriptor, out);
    if (ok_) Cvt2ClientCS(session_.serverCodeSet, out.first(descriptor.length));
}

void VerbReader::cutText(VarFieldDesc descriptor, std::span<char> out) {
    // `out` must not be empty, or size() - 1 wraps round. A field of 30 bytes and an `out` of 21
    // give 20.
    uint16_t length = std::min(field(descriptor).size(), out.size() - 1);
    text({descriptor.offset, length}, out);
}
