// Indoubt transactions. The list lives in the parameter block: one action fills it, and the front
// end sends it back with each further action on one of its entries.

#include <algorithm>

#include "backend/admin/handlers.h"
#include "backend/process/replies.h"
#include "backend/process/trace.h"
#include "vek/admin_recovery.h"

namespace {

constexpr uint32_t kMaxEntries = 256;

struct clpParm_sqlcspqy {
    be32 count;  ///< may be more than the list holds
    be32 action;
    be32 entryNumber;  ///< from 1
    uint8_t unused[4];
    NvxIndoubtEntry entries[kMaxEntries];
};

struct clpParm_sqlxhqry {
    be32 count;
    IndoubtEntry entries[kMaxEntries];
    be32 action;
    be32 entryNumber;
};
static_assert(offsetof(clpParm_sqlxhqry, action) == 0xd004);

constexpr uint32_t kListAction = 0;

/// An action on one entry, and the status that it leaves when it succeeds.
struct Resolution {
    uint32_t action;
    int (*call)(const void* transaction, sqlca* ca);
    char status;
    char statusAfterP;  ///< for an entry whose status was 'P'
};

constexpr Resolution kNvxResolutions[] = {{1, sqlxhcom, 'C', 'C'}, {2, sqlxhrol, 'R', 'R'}};
constexpr Resolution kResolutions[] = {
    {1, sqlxhcom, 'X', 'X'}, {2, sqlxhrol, 'F', 'Y'}, {3, sqlxhfrg, 'F', 'F'}};

constexpr TracePoint kTrace = tracePoint(65);
constexpr uint8_t kUnknownActionProbe = 2;

template <typename Block, typename Entry>
int runIndoubtAction(Block& p, int (*list)(const Entry**, be32*, sqlca*),
                     std::span<const Resolution> resolutions) {
    sqlca& ca = commandSqlca();
    auto listed = [&] { return std::min(p.count.get(), kMaxEntries); };
    if (p.action == kListAction) {
        const Entry* entries = nullptr;
        list(&entries, &p.count, &ca);
        if (entries != nullptr) std::copy_n(entries, listed(), p.entries);
        return clp_send_cmdcb();
    }
    for (const Resolution& resolution : resolutions) {
        if (resolution.action != p.action) continue;
        if (p.entryNumber < 1 || p.entryNumber > listed()) return refuseCommand();
        Entry& entry = p.entries[p.entryNumber - 1];
        resolution.call(entry.transaction, &ca);
        if (ca.sqlcode == 0) {
            entry.status = entry.status == 'P' ? resolution.statusAfterP : resolution.status;
        }
        return clp_send_cmdcb();
    }
    kTrace.error(kUnknownActionProbe, bytesOf(p.action));
    return clp_send_cmdcb();
}

}  // namespace

int clpbp_exe_sqlcspqy() {
    return runIndoubtAction(parameters<clpParm_sqlcspqy>(), sqlcspqy, kNvxResolutions);
}

int clpbp_exe_sqlxhqry() {
    return runIndoubtAction(parameters<clpParm_sqlxhqry>(), sqlxhqry, kResolutions);
}
