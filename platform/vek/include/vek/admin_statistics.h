// Collecting a table's statistics, and writing the names that this call takes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/endian.h"
#include "vek/sqlca.h"

/// Which statistics RUNSTATS collects beside the basic ones of the table and its indexes.
namespace statistics {

inline constexpr uint8_t kBasic = 'B';
inline constexpr uint8_t kDistribution = 'E';
inline constexpr uint8_t kDetailedIndexes = 'Y';
inline constexpr uint8_t kAll = 'A';

/// The share level that REORGCHK asks for.
inline constexpr uint8_t kShareLevelC = 'C';

}  // namespace statistics

extern "C" {

/// RUNSTATS. The table is "schema.name", where either part may stand in double quotes. `names`
/// holds `nameCount` references to texts that are agreed between the front end and the library.
int sqlustat_api(const char* table, uint16_t nameCount, const be32* names, uint8_t option,
                 uint8_t shareLevel, sqlca* ca);

/// The code page in which sqlurdel takes names. The arguments are reserved.
uint32_t sqlurgds(void* reserved1, void* reserved2, void* reserved3);

/// Writes the `length` bytes of a name as a terminated identifier of at most `room` characters:
/// with `delimit`, in double quotes and with its own double quotes doubled. When that does not fit,
/// the result is not 0 and the identifier is empty.
int sqlurdel(uint32_t codePage, size_t room, size_t length, const char* name, char* identifier,
             int delimit);

}  // extern "C"
