// The records of a request and a reply as they travel, and the lengths by which values travel.
// A pointer word says only whether there is a pointer: no address leaves the process.
#pragma once

#include <algorithm>
#include <span>

#include "common/endian.h"
#include "vek/request.h"

struct DescriptorImage {
    be32 length;
    be32 kind;
    be32 pointer;
};

struct RequestImage {
    char eyeCatcher[8];
    be32 length;
    be16 version;
    be16 requestClass;
    be16 type;
    be16 code;
    DescriptorImage areas[area::kCount];
};
static_assert(sizeof(RequestImage) == kRequestImageSize);

/// Follows the request's image.
struct sqlcplen {
    be32 total;
    be32 inputData;
    be32 outputData;
    be32 inputCount;
    be32 outputCount;
};

/// A block holds at least the part that every request has.
inline constexpr size_t kMinBlockSize = sizeof(be16) + sizeof(RequestImage) + sizeof(sqlcplen);

struct SqldaHeaderImage {
    char sqldaid[8];
    sbe32 sqldabc;
    sbe16 sqln;
    sbe16 sqld;
};

struct SqlvarImage {
    sbe16 sqltype;
    sbe16 sqllen;
    be32 sqldata;  ///< from the server: the code page
    be32 sqlind;
    sqlname name;
};
static_assert(sizeof(SqldaHeaderImage) == kSqldaImageHeader &&
              sizeof(SqlvarImage) == kSqlvarImageSize);

struct CompoundImage {
    be32 count;
    be32 unused4;
    struct {
        be32 tag;
        be32 input;
        be32 output;
    } statements[std::extent_v<decltype(sqlcmpnd::statements)>];
    be32 resultCount;
    be32 results;
    be32 resultWord;
};
static_assert(sizeof(CompoundImage) == kCompoundImageSize);

constexpr size_t sqldaImageSize(size_t entries) {
    return kSqldaImageHeader + entries * kSqlvarImageSize;
}

inline size_t capacityOf(const sqlda& area) { return std::max<int16_t>(area.sqln, 0); }

/// The entries in use. A describe may have left `sqld` above the entries that there are.
inline size_t columnCount(const sqlda& area) {
    return std::min<size_t>(std::max<int16_t>(area.sqld, 0), capacityOf(area));
}

inline std::span<const sqlvar> columnsOf(const sqlda& area) {
    return {static_cast<const sqlvar*>(area.sqlvar), columnCount(area)};
}

inline be32 pointerWord(const void* pointer) { return pointer != nullptr ? 1 : 0; }

RequestImage imageOf(const sqljra& request);
SqldaHeaderImage imageOf(const sqlda& area);
SqlvarImage imageOf(const sqlvar& column);
CompoundImage imageOf(const sqlcmpnd& compound);

/// The column that the server described, without any buffer.
sqlvar describedColumn(const SqlvarImage& image);

/// How a column's values travel: a length prefix, if any, and then the value's bytes.
struct ValueShape {
    uint8_t prefix;     ///< bytes
    uint8_t unit;       ///< bytes of the value that each count in the prefix stands for
    uint32_t capacity;  ///< bytes of the value: at most with a prefix, and else exactly
};

inline ValueShape shapeOf(const sqlvar& column) {
    uint32_t length = std::max<int16_t>(column.sqllen, 0);
    switch (baseType(column)) {
        case sqltype::kDate:
        case sqltype::kTime:
        case sqltype::kTimestamp:
        case sqltype::kChar:
        case sqltype::kTerminatedString:
        case sqltype::kFloat:
        case sqltype::kInteger:
        case sqltype::kSmallint: return {0, 1, length};
        case sqltype::kVarchar:
        case sqltype::kLongVarchar: return {2, 1, length};
        case sqltype::kVargraphic:
        case sqltype::kLongVargraphic: return {2, 2, 2 * length};
        case sqltype::kGraphic: return {0, 2, 2 * length};
        case sqltype::kPrefixedString: return {1, 1, length};
        case sqltype::kDecimal: return {0, 1, (precisionOf(column) + 2U) / 2};
        default: return {0, 1, 0};
    }
}

/// The bytes in which the column's present value is sent, and the most in which one is received.
uint32_t sqlcpdls(const sqlvar& column);
uint32_t sqlcpdlr(const sqlvar& column);

/// The largest receive length among all entries of the area.
uint32_t sqlcp_get_maxmem(const sqlda& area);
