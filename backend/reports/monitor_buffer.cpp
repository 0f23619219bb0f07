// The life of the monitor's buffer within one command.

#include "backend/reports/monitor_buffer.h"

#include <algorithm>

#include "backend/process/replies.h"
#include "vek/memory.h"

namespace {

// Grows by half, but by at least 20480 bytes: 10000 becomes 30480 and 100000 becomes 150000. The
// outer minimum stops at UINT32_MAX instead of wrapping round to a small size.
uint32_t grownSize(uint32_t size) {
    constexpr uint32_t kLeastGrowth = 20480;
    return size + std::min(std::max(size >> 1, kLeastGrowth), UINT32_MAX - size);
}

}  // namespace

Bytes RecordStream::take(size_t count) {
    Bytes taken = rest_.first(std::min(count, rest_.size()));
    rest_ = rest_.subspan(taken.size());
    return taken;
}

// The first test makes sure that the size word can be read at all. A zeroed tail has size 0, which
// is below `least`, so it ends the walk.
const MonitorRecordHeader* RecordStream::nextOfSize(size_t least) const {
    if (rest_.size() < least) return nullptr;
    const auto* header = reinterpret_cast<const MonitorRecordHeader*>(rest_.data());
    return header->size >= least && header->size <= rest_.size() ? header : nullptr;
}

int runMonitorCommand(const MonitorCommand& command) {
    auto& p = parameters<clpParm_sqlmonss>();
    sqlca& ca = commandSqlca();
    auto failed = [&](int result, uint8_t probe) {
        if (result != 0) command.trace.error(probe, result);
        return result != 0;
    };

    uint32_t size = 0;
    sqlmonsz(p.version, nullptr, p.request, &size, &ca);
    // With an error or nothing to collect, the reply is all there is, and no buffer is allocated.
    if (ca.sqlcode != 0 || size == 0) return clp_send_cmdcb();

    void* buffer = nullptr;
    sqlm_collected collected;
    // Captures by reference, so the second run uses the grown size and the buffer's new address.
    auto collect = [&] {
        // What the monitor leaves unfilled must not look like a record.
        memset(buffer, 0, size);
        collected = {};
        sqlmonss(p.version, nullptr, p.request, size, buffer, &collected, &ca);
    };
    if (failed(sqlogmblk(nullptr, size, 0, &buffer), command.allocationProbe)) return stopBackEnd();
    collect();
    // The buffer grows once at most. If it is still too small, the SQLCODE of the second attempt
    // goes into the reply.
    if (ca.sqlcode == sqlcode::kSnapshotBufferTooSmall && command.growthProbe != 0) {
        size = grownSize(size);
        if (failed(sqloreallocblk(nullptr, size, &buffer), command.growthProbe)) {
            sqlofmblk(nullptr, buffer);
            return stopBackEnd();
        }
        collect();
    }

    int result = clp_send_cmdcb();
    if (result == kGoOn) {
        result = command.print(collected, RecordStream({static_cast<uint8_t*>(buffer), size}));
    }
    if (result == kStop) return result;
    return failed(sqlofmblk(nullptr, buffer), command.releaseProbe) ? stopBackEnd() : result;
}
