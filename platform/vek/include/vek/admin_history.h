// The history of the operations on a database. Every call reports in its sqlca.
// Arguments with numbered names are agreed between the front end and the library; reserved ones are
// null.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/endian.h"
#include "vek/sqlca.h"

struct HistoryTablespace {
    char name[18];
    uint8_t unused[2];
};

/// One entry; its `slotsAllocated` tablespaces follow it in the same block.
struct HistoryEntry {
    uint8_t opaque[12];
    be16 slotsAllocated;  ///< set by the caller
    be16 slotsNeeded;
    char operation[2];
    char object[2];
    char timestamp[18];
    char type[2];
    char device[2];
    char firstLog[13];
    char lastLog[13];
    char backupId[15];
    char text1[9];
    char text2[19];
    char tablespaceCount[6];  ///< in decimal
    char location[256];
    char comment[31];
    __extension__ HistoryTablespace tablespaces[0];
};
static_assert(sizeof(HistoryEntry) == 404 && offsetof(HistoryEntry, tablespaceCount) == 111);
static_assert(sizeof(HistoryTablespace) == 20);

namespace sqlcode {

/// The entry has more tablespaces than slots. The next fetch gives the same entry.
inline constexpr int32_t kHistorySlotsTooFew = 2165;

}  // namespace sqlcode

extern "C" {

/// Open a scan, fetch its next entry, and close it.
int sqluhops(const char* text1, const char* text2, const char* text3, be16* count, be16* scan,
             uint16_t selection, void* reserved, sqlca* ca);
int sqluhgne(uint16_t scan, void* reserved, HistoryEntry* entry, sqlca* ca);
int sqluhcls(uint16_t scan, void* reserved, sqlca* ca);

/// Prune and update entries.
int sqluhprn(const char* text1, uint16_t value1, void* reserved, sqlca* ca);
int sqluhupd(const char* text1, const char* text2, const char* text3, const char* text4,
             void* reserved, sqlca* ca);

}  // extern "C"
