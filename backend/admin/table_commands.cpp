// RUNSTATS, REORG TABLE and QUIESCE TABLESPACES FOR TABLE.

#include <iterator>

#include "backend/admin/frame.h"
#include "backend/admin/handlers.h"
#include "backend/admin/pointer_slots.h"
#include "vek/admin_statistics.h"
#include "vek/admin_tables.h"

namespace {

struct clpParm_sqlustat {
    char table[86];
    uint8_t option;
    uint8_t shareLevel;
    uint8_t unused[4];
    be32 nameSlots[1];
    be16 nameCount;
    char name[kLastTextSize];
};
static_assert(offsetof(clpParm_sqlustat, name) == 0x62);

struct clpParm_sqlureot {
    char table[58];
    char text1[114];
    char text2[1024];
    DirectoryField<> directory;
};
static_assert(offsetof(clpParm_sqlureot, directory) == 0x4ac);

struct clpParm_sqluvqdp {
    char table[58];
    be16 value1;
};

}  // namespace

int clpbp_exe_sqlustat() {
    auto& p = parameters<clpParm_sqlustat>();
    if (!isTerminated(p.table) || p.nameCount > std::size(p.nameSlots)) return refuseCommand();
    if (p.nameCount > 0) {
        if (!isTerminated(p.name)) return refuseCommand();
        pointAtArea(p.nameSlots[0], p.name);
    }
    sqlustat_api(p.table, p.nameCount, p.nameSlots, p.option, p.shareLevel, &commandSqlca());
    return commitAndReply();
}

int clpbp_exe_sqlureot() {
    auto& p = parameters<clpParm_sqlureot>();
    if (!allTerminated(p.table, p.text1, p.text2, p.directory.path)) return refuseCommand();
    return runInDirectory(p.directory, true, [&] {
        sqlureot_api(p.table, p.text1, p.text2, &commandSqlca());
        return clp_send_cmdcb();
    });
}

int clpbp_exe_sqluvqdp() {
    auto& p = parameters<clpParm_sqluvqdp>();
    if (!isTerminated(p.table)) return refuseCommand();
    sqluvqdp(p.table, p.value1, nullptr, &commandSqlca());
    return commitAndReply();
}
