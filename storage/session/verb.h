// The frame of everything that crosses the wire. A verb is a header, the rest of a fixed part that
// its type defines, and a variable area whose fields the fixed part describes.
//
// Each verb's fixed part is declared as a structure that begins with `VerbHeader header` and names
// its type in `kType`. VerbBuilder and VerbReader work from such a structure.
#pragma once

#include "common/bytes.h"
#include "common/endian.h"

enum class VerbType : uint8_t {
    data = 7,
    confirm = 9,
    confirmResp = 10,
    archQryResp = 13,
    backQryResp = 14,
    authResult = 17,
    beginTxn = 18,
    endTxn = 19,
    signOff = 20,
    signOnAuth = 22,
    ping = 24,
    signOn = 26,
    signOnResp = 28,
    identify = 29,
    identifyResp = 30,
    archQry = 70,
    backQry = 71,
    objRtrv = 72,
    objRtrvPartial = 73,
    beginObjData = 80,
    endObjData = 81,
    partialObjData = 82,
    backActiveQry = 96,
    backActiveQryResp = 97,
    archDel = 136,
    archIns = 137,
    backDel = 140,
    backIns = 141,
    psQry = 160,
    psQryResp = 161,
    fsAdd = 176,
    fsUpd = 177,
    fsDel = 178,
    fsQry = 179,
    fsQryResp = 180,
    verUpd = 218,
};

/// The name of any type of the protocol, also of those the library has no use for; else
/// "(Unknown)".
const char* SessVerbType(VerbType type);

inline constexpr uint8_t kVerbMarker = 0xA5;

/// The size of a session's verb buffer, and so of the longest verb.
inline constexpr size_t kVerbBufferSize = 32776;

struct VerbHeader {
    be16 length;  ///< of the whole verb
    VerbType type;
    uint8_t marker;
};
static_assert(sizeof(VerbHeader) == 4);

/// The header of a verb of `length` bytes in all.
constexpr VerbHeader verbHeader(VerbType type, size_t length = sizeof(VerbHeader)) {
    return {static_cast<uint16_t>(length), type, kVerbMarker};
}

/// The header at the start of `buffer`; zeroes when the buffer is too short for one.
inline VerbHeader headerOf(Bytes buffer) { return ByteReader(buffer).read<VerbHeader>(); }

/// The verb at the start of `buffer`; empty when its length is impossible or runs past the buffer.
inline Bytes verbIn(Bytes buffer) {
    size_t length = headerOf(buffer).length;
    if (length < sizeof(VerbHeader) || length > kVerbBufferSize) return {};
    return ByteReader(buffer).take(length);
}

/// Whether `head` and `tail` make one verb together: the length in the head's header counts both.
inline bool formVerb(Bytes head, Bytes tail) {
    size_t length = head.size() + tail.size();
    return head.size() >= sizeof(VerbHeader) && headerOf(head).length == length &&
           length <= kVerbBufferSize;
}

/// Where a field of variable length lies.
struct VarFieldDesc {
    be16 offset;  ///< from the start of the variable area
    be16 length;  ///< 0: the field is absent
};
static_assert(sizeof(VarFieldDesc) == 4);
