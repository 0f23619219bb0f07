// The buffer that the monitor fills with records, and the walk over them.
#pragma once

#include <cstdint>

#include "backend/process/trace.h"
#include "common/bytes.h"
#include "vek/monitor_records.h"
#include "vek/value_text.h"

/// The parameter block of GET SNAPSHOT and the two application lists.
struct clpParm_sqlmonss {
    be32 version;
    uint8_t request[48];  ///< built by the front end; that of a snapshot may be longer
    be16 showDetail;
};

/// Walks records by their size words. A record that is too small for its kind or does not lie
/// within the buffer ends the walk for good.
class RecordStream {
public:
    explicit RecordStream(Bytes records) : rest_(records) {}

    /// The header of the next record; null at the end.
    const MonitorRecordHeader* peek() const { return nextOfSize(sizeof(MonitorRecordHeader)); }

    /// Passes the next record and returns it; null at the end.
    template <typename Record>
    const Record* next() {
        const MonitorRecordHeader* header = nextOfSize(sizeof(Record));
        take(header != nullptr ? header->size.get() : rest_.size());
        return reinterpret_cast<const Record*>(header);
    }

    /// Passes `count` bytes, or all that are left, and returns them.
    Bytes take(size_t count);

private:
    const MonitorRecordHeader* nextOfSize(size_t least) const;

    Bytes rest_;
};

/// A command that prints the monitor's records.
struct MonitorCommand {
    TracePoint trace;
    uint8_t allocationProbe;
    uint8_t growthProbe;  ///< 0: a buffer that proves too small is not grown
    uint8_t releaseProbe;
    /// Runs after the reply, unless that failed.
    int (*print)(const sqlm_collected& collected, RecordStream records);
};

/// Sizes a buffer, has it filled, replies, prints and releases it.
int runMonitorCommand(const MonitorCommand& command);

inline bool isRecorded(const sqlm_collected& collected, size_t group) {
    return collected.groups[group].outputState == monitor::kOn;
}

/// The message that stands for a value whose recording group is off.
inline constexpr int32_t kNotCollectedMessage = 5650;

class TimeText {
public:
    explicit TimeText(MonitorTime time) { sqlotims(time.seconds, time.microseconds, text_); }
    operator std::string_view() const { return text_; }

private:
    char text_[kTimeTextSize];
};
