// Tablespaces and their containers. Every call reports in its sqlca.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/endian.h"
#include "vek/sqlca.h"

struct TablespaceRecord {
    be32 id;
    uint8_t opaque[4];
    char name[136];
    be32 flags;
    be32 pageSize;
    be32 extentSize;
    be32 prefetchSize;
    be32 containers;
    be32 state;
};
static_assert(offsetof(TablespaceRecord, flags) == 144 && sizeof(TablespaceRecord) == 168);

/// Bits of a tablespace's flags.
namespace tablespace {

inline constexpr uint32_t kNoFreePageCount = 0x01;  ///< nor a high-water mark
inline constexpr uint32_t kFlag10 = 0x10;
inline constexpr uint32_t kFlag20 = 0x20;

}  // namespace tablespace

struct TablespaceStatistics {
    be32 totalPages;
    be32 usablePages;
    be32 usedPages;
    be32 freePages;
    be32 highWaterMark;
};

struct ContainerRecord {
    be32 id;
    uint8_t opaque[12];
    char name[260];
    be32 type;
    be32 totalPages;
    be32 usablePages;
    be32 accessible;
};
static_assert(offsetof(ContainerRecord, type) == 276 && sizeof(ContainerRecord) == 292);

namespace sqlcode {

inline constexpr int32_t kEndOfScan = 1014;
inline constexpr int32_t kNoTablespaceStatistics = -290;

}  // namespace sqlcode

extern "C" {

/// Open the scan of the tablespaces, fetch up to `room` of them, and close it.
int sqlbotsq(sqlca* ca, uint32_t reserved, uint32_t* count);
int sqlbftsq(sqlca* ca, uint32_t room, TablespaceRecord* records, uint32_t* returned);
int sqlbctsq(sqlca* ca);

int sqlbgtss(sqlca* ca, uint32_t tablespace, TablespaceStatistics* statistics);

/// The same for the containers of one tablespace.
int sqlbotcq(sqlca* ca, uint32_t tablespace, uint32_t* count);
int sqlbftcq(sqlca* ca, uint32_t room, ContainerRecord* records, uint32_t* returned);
int sqlbctcq(sqlca* ca);

/// Sets a tablespace's containers. The values are agreed between the front end and the library.
int sqlbstsc(sqlca* ca, uint32_t value1, uint32_t value2, uint32_t value3, void* containers);

}  // extern "C"
