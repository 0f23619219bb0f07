// The configuration of a database and of the database manager, whose parameters go by numbered
// tokens. Every call reports in its sqlca.
#pragma once

#include <cstdint>

#include "common/endian.h"
#include "vek/sqlca.h"

#pragma pack(push, 1)
struct ConfigEntry {
    be16 token;
    void* value;  ///< a big-endian number or a terminated text, as the token has it
};
#pragma pack(pop)

/// Stands in an entry that the call shall pass over.
inline constexpr uint16_t kSkippedToken = 200;

namespace sqlcode {

inline constexpr int32_t kUnknownToken = -5060;

}  // namespace sqlcode

extern "C" {

/// Read, update and reset the configuration of a database.
int sqlfxdb(const char* database, uint16_t count, ConfigEntry* entries, sqlca* ca);
int sqlfudb(const char* database, uint16_t count, ConfigEntry* entries, sqlca* ca);
int sqlfrdb(const char* database, sqlca* ca);

/// The same for the database manager.
int sqlfxsys(uint16_t count, ConfigEntry* entries, sqlca* ca);
int sqlfusys(uint16_t count, ConfigEntry* entries, sqlca* ca);
int sqlfrsys(sqlca* ca);

}  // extern "C"
