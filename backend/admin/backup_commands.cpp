// BACKUP DATABASE and RESTORE DATABASE. Either may stop with a warning and be sent again with the
// user's answer as its caller action.

#include <algorithm>
#include <iterator>

#include "backend/admin/frame.h"
#include "backend/admin/handlers.h"
#include "backend/admin/pointer_slots.h"
#include "vek/admin_recovery.h"

namespace {

struct clpParm_sqlubkup {
    char database[kAliasSize];
    char user[9];
    char password[22];
    be32 value1;
    be16 value2;
    be16 value3;
    be16 action;
    uint8_t area1[33];
    uint8_t area2[15];
    be16 value4;
    ShortList list1;
    MediaList media;
    uint8_t inlineMedia[522];
    be16 setup_flag;
    DirectoryField<> directory;
};
static_assert(offsetof(clpParm_sqlubkup, directory) == 0x284);

struct clpParm_sqlursto {
    char database[kAliasSize];
    char text1[9];
    char user[9];
    char password[21];
    be32 value1;
    be16 value2;
    be16 value3;
    be16 action;
    uint8_t area1[33];
    char text2[15];
    char text3[216];
    be16 value4;
    uint8_t unused1[8];
    MediaList media;
    uint8_t inlineMedia[522];
    be16 setup_flag;
    DirectoryField<> directory;
    uint8_t unused2[2];
    be16 kind;
    uint8_t unused3[2];
    be32 otherDatabase;  ///< out: the saved parameters are not this database's
};
static_assert(sizeof(clpParm_sqlursto) == kRestoreSaveSize);

/// A restore of the first kind leaves its parameters for later ones of the other two.
constexpr uint16_t kSavingRestore = 1;
constexpr bool resumesRestore(uint16_t kind) { return kind == 2 || kind == 3; }

/// The warnings of a restore that ask nothing of the user.
constexpr int32_t kRestoreNotices[] = {2517, 2520, 2521, 2540, 2541, 2563};

bool restoreAsksUser(int32_t code) {
    return code > 0 &&
           std::count(std::begin(kRestoreNotices), std::end(kRestoreNotices), code) == 0;
}

bool isInBlock(const MediaList& list) {
    return list.type == media::kList || list.type == media::kSecondList;
}

/// Replaces all but the caller action by the saved parameters, if they name the same database.
bool recallSavedRestore(clpParm_sqlursto& p) {
    const auto& saved = *reinterpret_cast<const clpParm_sqlursto*>(clpbGlob.restore_save);
    if (fieldText(saved.database) != fieldText(p.database)) return false;
    be16 callerAction = p.action;
    p = saved;
    p.action = callerAction;
    return true;
}

void runBackup(clpParm_sqlubkup& p) {
    sqlca& ca = commandSqlca();
    auto backUp = [&] {
        sqlubkup(p.database, p.value1, p.value2, p.value3, p.action, p.area1, p.area2, p.value4,
                 &p.list1, &p.media, p.user, p.password, nullptr, 0, nullptr, nullptr, &ca);
    };
    backUp();
    if (blocksAreSpent(p.setup_flag)) {
        releaseBlocksOnReply();
    } else {
        blankPassword(p.password);
    }
    if (askOrContinue(ca.sqlcode > 0, p.action, action::kContinue, backUp)) keepBlocksOnReply();
}

void runRestore(clpParm_sqlursto& p) {
    sqlca& ca = commandSqlca();
    auto restore = [&] {
        sqlursto(p.database, p.text1, p.value1, p.value2, p.value3, p.action, p.area1, p.text2,
                 p.text3, p.value4, nullptr, &p.media, p.user, p.password, nullptr, 0, nullptr,
                 nullptr, &ca);
    };
    restore();
    if (!blocksAreSpent(p.setup_flag)) {
        blankPassword(p.password);
    } else if (p.kind != kSavingRestore) {
        releaseBlocksOnReply();
    }
    bool asksUser = restoreAsksUser(ca.sqlcode);
    if (askOrContinue(asksUser, p.action, action::kContinue, restore)) keepBlocksOnReply();
}

}  // namespace

int clpbp_exe_sqlubkup() {
    auto& p = parameters<clpParm_sqlubkup>();
    if (!allTerminated(p.database, p.user, p.password, p.directory.path)) return refuseCommand();

    bool setUp = needsSetUp(p.setup_flag);
    bool bringsList = clpbGlob.cmdcb.bpblk_flag != 0 && p.list1.entries != 0;
    pointAtBlock(p.list1.entries, 0, setUp && bringsList);
    pointAtMedia(p.media, isInBlock(p.media), 1, p.inlineMedia, setUp);
    // Sent again to go on after a warning, a backup still means its files from the front end's
    // directory, which its first reply has left.
    bool entersDirectory = setUp || p.directory.path[0] != '\0';
    if (!entersDirectory || p.directory.enter()) runBackup(p);
    return leaveDirectory(clp_send_cmdcb());
}

int clpbp_exe_sqlursto() {
    auto& p = parameters<clpParm_sqlursto>();
    bool saves = p.kind == kSavingRestore;
    bool resumes = resumesRestore(p.kind);
    if (resumes && !recallSavedRestore(p)) {
        p.otherDatabase = 1;
        return leaveDirectory(clp_send_cmdcb());
    }
    if (!allTerminated(p.database, p.text1, p.user, p.password, p.text2, p.text3,
                       p.directory.path)) {
        return refuseCommand();
    }

    bool setUp = !resumes && needsSetUp(p.setup_flag);
    pointAtMedia(p.media, isInBlock(p.media), 0, p.inlineMedia, setUp);
    if (!setUp || p.directory.enter()) {
        if (saves) copyBytes(clpbGlob.restore_save, bytesOf(p));
        runRestore(p);
    }
    return leaveDirectory(clp_send_cmdcb());
}
