// Stands in for the platform's mount table: the host's table, with its file-system types under
// their System V names. VARN_MOUNT_TABLE may name another file of the same form to read instead.
#include "mount_table.h"

#include <mntent.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string_view>

struct MountTable {
    FILE* file;
    char texts[3 * PATH_MAX];
};

namespace {

struct TypeGroup {
    const char* name;
    std::string_view hostTypes;  ///< each between blanks
};

constexpr TypeGroup kTypeGroups[] = {
    {"ufs",
     " ext2 ext3 ext4 xfs btrfs bcachefs f2fs jfs reiserfs zfs overlay rootfs vfat exfat ntfs ntfs3"
     " fuseblk squashfs erofs "},
    {"hs", " iso9660 udf "},
    {"nfs", " nfs4 "},
    // Held in memory: local, but like a loopback mount not worth a backup.
    {"lo", " tmpfs ramfs devtmpfs "},
    // The kernel's own views, which hold no files.
    {"proc",
     " sysfs devpts cgroup cgroup2 mqueue securityfs debugfs tracefs configfs pstore bpf fusectl"
     " hugetlbfs binfmt_misc autofs efivarfs selinuxfs nsfs rpc_pipefs "},
};

const char* platformType(const char* hostType) {
    char word[32];
    snprintf(word, sizeof word, " %s ", hostType);
    for (const TypeGroup& group : kTypeGroups) {
        if (group.hostTypes.find(word) != std::string_view::npos) return group.name;
    }
    return hostType;
}

}  // namespace

MountTable* openMountTable() {
    const char* chosen = secure_getenv("VARN_MOUNT_TABLE");
    FILE* file = setmntent(chosen ? chosen : "/proc/self/mounts", "re");
    if (!file) return nullptr;

    auto* table = static_cast<MountTable*>(malloc(sizeof(MountTable)));
    if (!table) {
        endmntent(file);
        return nullptr;
    }
    table->file = file;
    return table;
}

bool readMountLine(MountTable* table, MountLine& line) {
    mntent entry;
    if (!getmntent_r(table->file, &entry, table->texts, sizeof table->texts)) return false;
    line = {entry.mnt_fsname, entry.mnt_dir, platformType(entry.mnt_type), entry.mnt_opts};
    return true;
}

void closeMountTable(MountTable* table) {
    endmntent(table->file);
    free(table);
}
