// Backup, restore, roll forward and indoubt transactions. Every call reports in its sqlca.
// Arguments with numbered names are agreed between the front end and the library; reserved ones are
// null.
#pragma once

#include <cstdint>

#include "common/endian.h"
#include "vek/admin_lists.h"
#include "vek/sqlca.h"

/// The caller actions that answer a warning of the call before.
namespace action {

inline constexpr uint16_t kContinue = 2;  ///< backup, restore and load
inline constexpr uint16_t kContinueRollforward = 12;

}  // namespace action

struct NvxIndoubtEntry {
    uint8_t transaction[246];
    char status;
    uint8_t opaque;
};

struct IndoubtEntry {
    uint8_t opaque1[4];
    uint8_t transaction[194];
    char status;
    uint8_t opaque2[9];
};
static_assert(sizeof(NvxIndoubtEntry) == 248 && sizeof(IndoubtEntry) == 208);

extern "C" {

int sqlubkup(const char* database, uint32_t value1, uint16_t value2, uint16_t value3,
             uint16_t action, void* area1, void* area2, uint16_t value4, ShortList* list1,
             MediaList* media, const char* user, const char* password, void* reserved1,
             uint32_t reserved2, void* reserved3, void* reserved4, sqlca* ca);

int sqlursto(const char* database, const char* text1, uint32_t value1, uint16_t value2,
             uint16_t value3, uint16_t action, void* area1, const char* text2, const char* text3,
             uint16_t value4, void* reserved1, MediaList* media, const char* user,
             const char* password, void* reserved2, uint32_t reserved3, void* reserved4,
             void* reserved5, sqlca* ca);

/// The outputs take 36, 16, 16, 16 and 28 bytes.
int sqlurllf_api(const char* database, uint16_t action, char* output0, const char* text1,
                 char* output1, char* output2, char* output3, char* output4, const char* user,
                 const char* password, const char* text2, uint16_t value1, void* reserved,
                 sqlca* ca);

/// List the indoubt transactions. The entries stay the library's, and last until its next call.
int sqlcspqy(const NvxIndoubtEntry** entries, be32* count, sqlca* ca);
int sqlxhqry(const IndoubtEntry** entries, be32* count, sqlca* ca);

/// Commit, roll back and forget the transaction of an entry.
int sqlxhcom(const void* transaction, sqlca* ca);
int sqlxhrol(const void* transaction, sqlca* ca);
int sqlxhfrg(const void* transaction, sqlca* ca);

}  // extern "C"
