// GET SNAPSHOT: hands each of the monitor's records to the formatter of its type.

#include "backend/reports/snapshot.h"

#include "backend/reports/handlers.h"
#include "backend/reports/report.h"

namespace {

// Walks the stream of monitor records and has each one printed. runMonitorCommand() receives
// printSnapshot() as its print step, which adds up the record counts, peeks at each header and
// picks the formatter by type. The formatters share one stream by reference, so each must leave it
// at the next header.
constexpr TracePoint kTrace = tracePoint(66);
constexpr uint8_t kUnknownTypeProbe = 30;

using Formatter = int (*)(const sqlm_collected&, RecordStream&);

Formatter formatterOf(MonitorRecordType type) {
    switch (type) {
        case MonitorRecordType::manager: return clp_dbm_snapshot;
        case MonitorRecordType::database: return clp_db_snapshot;
        case MonitorRecordType::application: return clp_appl_snapshot;
        case MonitorRecordType::tables: return clp_table_snapshot;
        case MonitorRecordType::tablespaces: return clp_tablespace_snapshot;
        case MonitorRecordType::locks: return clp_lock_snapshot;
    }
    return nullptr;
}

int printSnapshot(const sqlm_collected& collected, RecordStream records) {
    // A buffer that is still too small holds the records that fitted.
    int32_t code = commandSqlca().sqlcode;
    if (code != 0 && code != sqlcode::kSnapshotBufferTooSmall) return kGoOn;

    // A 64-bit sum, so that adding the 32-bit counts does not wrap.
    uint64_t total = collected.moreSnapshotRecords;
    for (uint32_t count : collected.snapshotRecords) total += count;
    if (total == 0) return kGoOn;

    for (; total > 0 && clpbGlob.interrupted == 0; --total) {
        const MonitorRecordHeader* header = records.peek();
        // The counts can promise more records than the stream holds. Leaving the loop, unlike
        // returning, still sends the closing line.
        if (header == nullptr) break;
        Formatter format = formatterOf(header->type);
        // Peeking does not move the stream, and without a formatter nothing takes the record, so
        // the loop cannot get past it.
        if (format == nullptr) {
            kTrace.error(kUnknownTypeProbe, bytesOf(header->type));
            return kGoOn;
        }
        if (int result = format(collected, records); result != kGoOn) return result;
    }
    return sendClosingLine(kInGroup);
}

}  // namespace

int clpbp_exe_sqlmonss() {
    return runMonitorCommand({.trace = kTrace,
                              .allocationProbe = 10,
                              .growthProbe = 20,
                              .releaseProbe = 40,
                              .print = printSnapshot});
}
