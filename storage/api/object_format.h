// What this library stores with an object: the attribute block beside its name, and the header in
// front of its data.
#pragma once

#include "common/bytes.h"
#include "common/endian.h"
#include "vrnapi.h"

/// Heads an object's attribute block; the application's information follows.
struct NetAttrib {
    static constexpr uint8_t kFormat = 5;
    static constexpr uint8_t kApiInformation = 2;

    uint8_t format = kFormat;
    uint8_t revision = 5;
    uint8_t headerLength = 20;
    be16 infoLength = 0;
    uint8_t platformCode = 12;
    uint8_t filler = 255;
    uint8_t kind = kApiInformation;
    be64 size = UINT64_MAX;
    be16 flags = 1;
    uint8_t reserved[2] = {};
};
static_assert(sizeof(NetAttrib) == 20);

/// The older header, which is only read.
struct OldNetAttrib {
    static constexpr uint8_t kFormat = 3;

    uint8_t format;
    uint8_t unused;
    be16 infoLength;
};

inline constexpr size_t kMaxAttribBlock = sizeof(NetAttrib) + VRN_MAX_OBJECT_INFO;

/// Writes the attribute block of an object and returns its bytes.
Bytes ApiAttribToNet(const ApiObjAttributes& attributes, std::span<uint8_t, kMaxAttribBlock> block);

/// Finds the application's information in an attribute block.
int ApiNetToAttrib(Bytes block, Bytes& information);

/// The first byte of an object's first Data verb. It says how the rest of the stream is stored.
enum class Compression : uint8_t { none = 0, lzw = 2 };

/// An object's stream is a type byte, then records. This library writes one that runs to the end.
inline constexpr uint8_t kStructuredData = 2;

struct DataRecordHeader {
    static constexpr uint64_t kToTheEnd = UINT64_MAX;

    uint8_t type = 2;
    be64 length = kToTheEnd;
};

struct ObjDataHeader {
    uint8_t structuredType = kStructuredData;
    DataRecordHeader record;
};
static_assert(sizeof(ObjDataHeader) == 10);

/// The zero bytes in front of the application's information about a file space.
inline constexpr size_t kFsInfoHeadSize = 8;
