// CREATE, DROP, MIGRATE, RESTART, ACTIVATE and DEACTIVATE DATABASE, GET AUTHORIZATIONS and SET
// TABLESPACE CONTAINERS.

#include "backend/admin/frame.h"
#include "backend/admin/handlers.h"
#include "backend/admin/pointer_slots.h"
#include "vek/admin_databases.h"
#include "vek/admin_tablespaces.h"
#include "vek/memory.h"

namespace {

struct clpParm_sqlecrea {
    char database[kAliasSize];
    char text1[9];
    char text2[1026];
    CreationArea creation;
    uint8_t area1[52];
    be32 area1Slot;  ///< 0: the command does not use the area
    DirectoryField<> directory;
};
static_assert(offsetof(clpParm_sqlecrea, directory) == 0x594);

struct clpParm_sqledrpd {
    char database[kAliasSize];
};

/// Also that of MIGRATE, ACTIVATE and DEACTIVATE.
struct clpParm_sqlerstd {
    char database[kAliasSize];
    char user[19];
    char password[kPasswordSize];

    bool isWellFormed() const { return allTerminated(database, user, password); }
};

struct clpParm_sqlbstsc {
    be32 value1;
    be32 value2;
    be32 containersSlot;
    be32 value3;
};

}  // namespace

int clpbp_exe_sqlecrea() {
    auto& p = parameters<clpParm_sqlecrea>();
    if (!allTerminated(p.database, p.text1, p.text2, p.directory.path)) return refuseCommand();

    bool setUp = clpbGlob.cmdcb.pwprompt != 0;
    pointAtArea(p.area1Slot, p.area1, setUp && p.area1Slot != 0);
    unsigned short block = 0;
    for (be32& part : p.creation.parts) {
        pointAtBlock(part, block++, setUp && blocksArrived() && part != 0);
    }
    return runInDirectory(p.directory, true, [&] {
        sqlecrea_api(p.database, p.text1, p.text2, &p.creation, sqloResolveReference(p.area1Slot),
                     0, nullptr, &commandSqlca());
        if (!setUp) releaseBlocksOnReply();
        if (passwordWillBeAsked()) keepBlocksOnReply();
        return clp_send_cmdcb();
    });
}

int clpbp_exe_sqledrpd() {
    auto& p = parameters<clpParm_sqledrpd>();
    if (!isTerminated(p.database)) return refuseCommand();
    sqledrpd_api(p.database, "", &commandSqlca());
    return clp_send_cmdcb();
}

int clpbp_exe_sqlemgdb() {
    auto& p = parameters<clpParm_sqlerstd>();
    if (!p.isWellFormed()) return refuseCommand();
    sqlemgdb_api(p.database, p.user, p.password, &commandSqlca());
    blankPassword(p.password);
    return clp_send_cmdcb();
}

int clpbp_exe_sqlerstd() {
    auto& p = parameters<clpParm_sqlerstd>();
    if (!p.isWellFormed()) return refuseCommand();
    sqlerstd_api(p.database, p.user, p.password, &commandSqlca());
    blankPassword(p.password);
    return commitAndReply();
}

int clpbp_exe_sqleactdb() {
    auto& p = parameters<clpParm_sqlerstd>();
    if (!p.isWellFormed()) return refuseCommand();
    sqle_activate_db_api(p.database, p.user, p.password, nullptr, &commandSqlca());
    return clp_send_cmdcb();
}

int clpbp_exe_sqledeactdb() {
    auto& p = parameters<clpParm_sqlerstd>();
    if (!p.isWellFormed()) return refuseCommand();
    sqle_deactivate_db_api(p.database, p.user, p.password, nullptr, &commandSqlca());
    return clp_send_cmdcb();
}

int clpbp_exe_sqluadau() {
    sqluadau(clpbGlob.cmdcb.parm, &commandSqlca());
    return commitAndReply();
}

int clpbp_exe_sqlbstsc() {
    auto& p = parameters<clpParm_sqlbstsc>();
    pointAtBlock(p.containersSlot, 0, clpbGlob.cmdcb.pwprompt != 0 && blocksArrived());
    sqlbstsc(&commandSqlca(), p.value1, p.value2, p.value3, sqloResolveReference(p.containersSlot));
    if (passwordWillBeAsked()) releaseBlocksOnReply();
    return clp_send_cmdcb();
}
