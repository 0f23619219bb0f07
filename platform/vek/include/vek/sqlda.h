// The SQL descriptor area: the types, names and buffers of a statement's columns or inputs.
// The values in the buffers are big-endian too.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/endian.h"

/// Each type is even; the next odd code is the same type with a null indicator.
namespace sqltype {

inline constexpr int kDate = 384;
inline constexpr int kTime = 388;
inline constexpr int kTimestamp = 392;
inline constexpr int kBlob = 404;
inline constexpr int kClob = 408;
inline constexpr int kDbclob = 412;
inline constexpr int kVarchar = 448;
inline constexpr int kChar = 452;
inline constexpr int kLongVarchar = 456;
inline constexpr int kTerminatedString = 460;
inline constexpr int kVargraphic = 464;
inline constexpr int kGraphic = 468;
inline constexpr int kLongVargraphic = 472;
inline constexpr int kPrefixedString = 476;
inline constexpr int kFloat = 480;
inline constexpr int kDecimal = 484;
inline constexpr int kZonedDecimal = 488;
inline constexpr int kInteger = 496;
inline constexpr int kSmallint = 500;
inline constexpr int kNumeric = 504;
inline constexpr int kBlobFile = 804;
inline constexpr int kClobFile = 808;
inline constexpr int kDbclobFile = 812;

}  // namespace sqltype

#pragma pack(push, 1)

struct sqlname {
    sbe16 length;
    char data[30];
};

struct sqlvar {
    sbe16 sqltype;
    sbe16 sqllen;      ///< decimal types: precision in the high byte, scale in the low byte
    uint8_t* sqldata;  ///< after a describe: no address but the code page, see describedCodePage
    sbe16* sqlind;     ///< negative: the value is null
    struct sqlname sqlname;
};

/// In a doubled area, entry `sqld + i` says more about column i.
struct SecondarySqlvar {
    sbe32 maxLength;  ///< of a large object
    void* reserved;
    be32* dataLength;
    struct sqlname typeName;
};

/// The header; `sqln` entries follow it in the same block.
struct sqlda {
    char sqldaid[8];
    sbe32 sqldabc;  ///< size of the header and its entries
    sbe16 sqln;     ///< entries allocated
    sbe16 sqld;     ///< columns of the statement
    union {
        __extension__ struct sqlvar sqlvar[0];
        __extension__ SecondarySqlvar secondary[0];
    };
};

#pragma pack(pop)

/// The value of a file-reference column.
struct FileReference {
    be32 nameLength;
    be32 dataLength;
    be32 options;
    char name[255];
};

/// The sizes that count in an image, and so in `sqldabc` as the user sees it, on every host.
inline constexpr size_t kSqldaImageHeader = 16;
inline constexpr size_t kSqlvarImageSize = 44;

static_assert(sizeof(sqlda) == kSqldaImageHeader && sizeof(FileReference) == 267);
static_assert(sizeof(SecondarySqlvar) == sizeof(sqlvar));
static_assert(!kReferenceAbi || sizeof(sqlvar) == kSqlvarImageSize);

/// Bytes of memory that an area of `entries` entries takes.
constexpr size_t sqldaSize(size_t entries) { return sizeof(sqlda) + entries * sizeof(sqlvar); }

inline constexpr size_t kDoubledMarkIndex = 6;
inline constexpr char kDoubledMark = '2';
inline bool isDoubled(const sqlda& area) { return area.sqldaid[kDoubledMarkIndex] == kDoubledMark; }

inline int baseType(const sqlvar& column) { return column.sqltype & ~1; }
inline bool isNullable(const sqlvar& column) { return (column.sqltype & 1) != 0; }
inline int precisionOf(const sqlvar& column) { return column.sqllen.bytes[0]; }
inline int scaleOf(const sqlvar& column) { return column.sqllen.bytes[1]; }

/// The code page that a describe leaves in `sqldata` of a character column; 0 for bit data.
inline uint32_t describedCodePage(const sqlvar& column) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(column.sqldata));
}

inline void setDescribedCodePage(sqlvar& column, uint32_t codePage) {
    column.sqldata = reinterpret_cast<uint8_t*>(uintptr_t{codePage});
}
