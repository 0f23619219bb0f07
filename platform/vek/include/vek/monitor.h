// The database monitor: its recording switches and its snapshots. Every call reports in its sqlca.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/endian.h"
#include "vek/sqlca.h"

struct MonitorTime {
    be32 seconds;
    be32 microseconds;
};

/// The switch of one group of data that the monitor can record.
struct sqlm_recording_group {
    be32 inputState;
    be32 outputState;
    MonitorTime started;
};

namespace monitor {

inline constexpr size_t kGroupCount = 6;
inline constexpr uint32_t kOn = 1;
inline constexpr uint32_t kQueryOnly = 2;  ///< an input state that leaves the switch as it is

}  // namespace monitor

/// What a snapshot has put into its buffer.
struct sqlm_collected {
    uint8_t opaque1[4];
    be32 snapshotRecords[5];  ///< counts by kind
    be32 applications;        ///< count of ListedApplication records
    be32 nvxApplications;     ///< count of ListedNvxApplication records
    be32 nodeType;
    MonitorTime taken;
    sqlm_recording_group groups[monitor::kGroupCount];
    uint8_t opaque2[40];
    char instance[20];
    uint8_t opaque3[32];
    be32 moreSnapshotRecords;  ///< count of a sixth kind
};
static_assert(offsetof(sqlm_collected, groups[0].outputState) == 48);
static_assert(offsetof(sqlm_collected, instance) == 180 && sizeof(sqlm_collected) == 236);

namespace sqlcode {

inline constexpr int32_t kSnapshotBufferTooSmall = 1606;

}  // namespace sqlcode

extern "C" {

/// Sets or queries the switches; all kGroupCount come back with their current states.
int sqlmon(uint32_t version, void* reserved, sqlm_recording_group* groups, sqlca* ca);

/// Resets counters. The value and the text are agreed between the front end and the library.
int sqlmrset(uint32_t version, void* reserved, uint32_t value1, const char* text1, sqlca* ca);

/// The size of the buffer that the front end's request needs.
int sqlmonsz(uint32_t version, void* reserved, void* request, uint32_t* size, sqlca* ca);

/// Fills the buffer with the records of "vek/monitor_records.h", back to back.
int sqlmonss(uint32_t version, void* reserved, void* request, uint32_t size, void* buffer,
             sqlm_collected* collected, sqlca* ca);

}  // extern "C"
