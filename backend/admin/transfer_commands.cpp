// EXPORT, IMPORT, LOAD and LOAD QUERY: the commands that move rows between tables and files.

#include "backend/admin/frame.h"
#include "backend/admin/handlers.h"
#include "backend/admin/pointer_slots.h"
#include "vek/admin_recovery.h"
#include "vek/admin_tables.h"

namespace {

struct clpParm_sqluexpt {
    ColumnList columns;
    char text1[1024];
    MediaList list1;
    MediaList list2;
    ColumnNames columnNames;
    uint8_t unused;
    uint8_t area1[32770];
    uint8_t area2[4];
    uint8_t area3[260];
    char text2[1024];
    uint8_t area4[10];
    be16 setup_flag;
    be16 action;
    DirectoryField<> directory;
};
// The handler works on the command block in place, so this offset is part of the message format:
// resizing or moving an earlier field shifts the directory and stops the build here.
static_assert(offsetof(clpParm_sqluexpt, directory) == 0xa41a);

struct clpParm_sqluimpt {
    ColumnList columns;
    char text1[1024];
    ColumnNames columnNames;
    uint8_t unused[3];
    MediaList list1;
    uint8_t columnTable[1020];
    uint8_t area1[32770];
    uint8_t area2[4];
    uint8_t area3[260];
    // Zero makes the handler pass a null pointer instead of `indicators`, so the array counts only
    // when this is nonzero.
    be16 hasIndicators;
    uint8_t indicators[1020];
    uint8_t area4[12];
    char text2[1024];
    uint8_t area5[28];
    be16 action;
    be16 setup_flag;
    DirectoryField<> directory;
};
static_assert(offsetof(clpParm_sqluimpt, directory) == 0xac28);

struct clpParm_sqluload {
    MediaList list1;
    MediaList list2;
    ColumnList columns;
    uint8_t area1[32770];
    ColumnNames columnNames;
    uint8_t unused1;
    uint8_t columnTable[1020];
    uint8_t area2[6];
    uint8_t area3[260];
    char text1[1024];
    char text2[1024];
    be16 action;
    uint8_t area4[32];
    uint8_t area5[28];
    MediaList list3;
    MediaList copyTarget;
    uint8_t inlineCopyTarget[520];
    be16 hasIndicators;
    uint8_t unused2[2];
    uint8_t indicators[1026];
    be16 setup_flag;
    uint8_t unused3[19];
    DirectoryField<1024> directory;
};
// The offset is odd, so the directory must keep an alignment of one byte; padding in front of it
// would break the layout.
static_assert(offsetof(clpParm_sqluload, directory) == 0xae83);

struct clpParm_sqluqry {
    char text1[1024];
    char text2[1024];
    DirectoryField<> directory;
};

/// The one warning of a load that asks nothing of the user.
constexpr int32_t kLoadNotice = 3107;

}  // namespace

// Checks the texts and columns before anything else, so a refused command returns without having
// changed the directory or called the library. Unlike the other three commands here, export
// replies through commitAndReply.
int clpbp_exe_sqluexpt() {
    auto& p = parameters<clpParm_sqluexpt>();
    if (!allTerminated(p.text1, p.text2, p.directory.path)) return refuseCommand();
    // The export block has no column table, hence the null; import and load hand over their own.
    if (!pointAtColumns(p.columns, p.columnNames, nullptr)) return refuseCommand();

    bool setUp = needsSetUp(p.setup_flag);
    // Each list has its fixed extra block, 0 and 1 here, and counts on it only in a call that
    // needs setting up and whose blocks came along.
    pointAtBlock(p.list1.entries, 0, setUp && blocksArrived());
    pointAtBlock(p.list2.entries, 1, setUp && blocksArrived());
    return runInDirectory(p.directory, setUp, [&] {
        sqluexpr_api(p.text1, &p.list1, &p.list2, &p.columns, p.area1, p.area2, p.area3, p.text2,
                     p.action, p.area4, nullptr, &commandSqlca());
        // This has to stand between the library call and the reply: the lists may point into the
        // blocks during the call, and the reply is what releases them.
        if (blocksAreSpent(p.setup_flag)) releaseBlocksOnReply();
        return commitAndReply();
    });
}

int clpbp_exe_sqluimpt() {
    auto& p = parameters<clpParm_sqluimpt>();
    if (!allTerminated(p.text1, p.text2, p.directory.path)) return refuseCommand();
    if (!pointAtColumns(p.columns, p.columnNames, p.columnTable)) return refuseCommand();

    bool setUp = needsSetUp(p.setup_flag);
    pointAtBlock(p.list1.entries, 0, setUp && blocksArrived());
    return runInDirectory(p.directory, setUp, [&] {
        sqluimpr_api(p.text1, &p.list1, &p.columns, p.area1, p.area2, p.area3, p.text2, p.action,
                     p.area4, p.area5, p.hasIndicators != 0 ? p.indicators : nullptr, nullptr,
                     &commandSqlca());
        if (blocksAreSpent(p.setup_flag)) releaseBlocksOnReply();
        return clp_send_cmdcb();
    });
}

int clpbp_exe_sqluload() {
    auto& p = parameters<clpParm_sqluload>();
    if (!allTerminated(p.text1, p.text2, p.directory.path)) return refuseCommand();
    if (!pointAtColumns(p.columns, p.columnNames, p.columnTable)) return refuseCommand();

    bool setUp = needsSetUp(p.setup_flag);
    pointAtBlock(p.list1.entries, 0, setUp && blocksArrived());
    pointAtBlock(p.list2.entries, 1, setUp && blocksArrived());
    pointAtBlock(p.list3.entries, 2, setUp && blocksArrived());
    // Only a copy target of type kList relies on extra block 3; the 520 inline bytes serve the
    // other types.
    pointAtMedia(p.copyTarget, p.copyTarget.type == media::kList, 3, p.inlineCopyTarget, setUp);

    sqlca& ca = commandSqlca();
    // Kept as a callable because askOrContinue may run it again. It captures by reference and
    // reads `p.action` at each call, so a changed action takes effect in the next run.
    auto load = [&] {
        sqluload_api(&p.list1, &p.list2, &p.columns, p.area1, p.area2, p.area3, p.text1, p.text2,
                     p.action, p.area4, p.area5, &p.list3, &p.copyTarget,
                     p.hasIndicators != 0 ? p.indicators : nullptr, nullptr, &ca);
    };
    return runInDirectory(p.directory, setUp, [&] {
        load();
        if (blocksAreSpent(p.setup_flag)) releaseBlocksOnReply();
        // Only a warning other than the notice asks: 3107 gives false, 3108 gives true, and zero
        // or a negative code gives false. The value is taken before askOrContinue, which may load
        // again and overwrite the SQLCA.
        bool asksUser = ca.sqlcode > 0 && ca.sqlcode != kLoadNotice;
        // Comes after the release above so that keeping the blocks has the last word when the
        // command is going to be sent again.
        if (askOrContinue(asksUser, p.action, action::kContinue, load)) keepBlocksOnReply();
        return clp_send_cmdcb();
    });
}

int clpbp_exe_sqluqry() {
    auto& p = parameters<clpParm_sqluqry>();
    if (!allTerminated(p.text1, p.text2, p.directory.path)) return refuseCommand();
    // The block carries no set-up flag, so each call counts as one that needs setting up.
    return runInDirectory(p.directory, true, [&] {
        sqluqry_api(p.text1, p.text2, &commandSqlca());
        return clp_send_cmdcb();
    });
}
