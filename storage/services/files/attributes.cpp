// The attributes of a path, and the cache of mount points that tells whose file system it is on.
#include "services/files/attributes.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <span>

#include "common/scope_guard.h"
#include "services/files/mount_lines.h"
#include "services/options/option_lists.h"
#include "services/return_codes.h"
#include "services/trace.h"

using namespace file_type;

namespace {

constexpr uint8_t kPlatformCode = 12;
constexpr uint8_t kAttribFormat = 1;
constexpr uint8_t kAttribDepKind = 1;
constexpr size_t kCacheStep = 100;
constexpr tr::Classes kMountClasses = tr::kGeneral | tr::kFileOps | tr::kFs;

struct Mount {
    char* mountPoint;
    dev_t device;
    ino_t inode;
    MountType type;
};

Mount* Mounts = nullptr;
size_t nMounts = 0;

void forgetMounts() {
    for (const Mount& mount : std::span(Mounts, nMounts)) free(mount.mountPoint);
    free(Mounts);
    Mounts = nullptr;
    nMounts = 0;
}

bool resizeCache(size_t entries) {
    auto* resized = static_cast<Mount*>(realloc(Mounts, entries * sizeof(Mount)));
    if (resized) Mounts = resized;
    return resized != nullptr;
}

// False without memory. A mount point that cannot be examined is left out: nothing below it could
// be either.
bool addMount(const MountLine& line) {
    std::string_view type = line.type;
    struct stat status;
    if (holdsNoFiles(type) || type.find(kDaemonMark) != std::string_view::npos ||
        stat(line.mountPoint, &status) != 0) {
        return true;
    }
    if (nMounts % kCacheStep == 0 && !resizeCache(nMounts + kCacheStep)) return false;
    char* mountPoint = strdup(line.mountPoint);
    if (!mountPoint) return false;
    Mounts[nMounts++] = {mountPoint, status.st_dev, status.st_ino, mountTypeOf(type)};
    return true;
}

int GetSunMounts() {
    forgetMounts();
    MountTable* table = openMountTable();
    if (!table) {
        trPrintf(kMountClasses, "GetSunMounts can't open mount table, '%s'.\n", kMountTableName);
        return rc::kNoMountTable;
    }
    ScopeGuard closeTable([&] { closeMountTable(table); });

    for (MountLine line; readMountLine(table, line);) {
        if (addMount(line)) continue;
        forgetMounts();
        return rc::kNoMemory;
    }
    if (nMounts > 0) resizeCache(nMounts);

    trPrintf(kMountClasses, "GetSunMounts found %d mount points:\n", static_cast<int>(nMounts));
    for (const Mount& mount : std::span(Mounts, nMounts)) {
        trPrintf(kMountClasses, "%s dev: %d inode: %d mnttype: %d \n", mount.mountPoint,
                 static_cast<int>(mount.device), static_cast<int>(mount.inode),
                 static_cast<int>(mount.type));
    }
    return rc::kOk;
}

const Mount* mountOf(dev_t device) {
    for (const Mount& mount : std::span(Mounts, nMounts)) {
        if (mount.device == device) return &mount;
    }
    return nullptr;
}

uint16_t baseTypeOf(mode_t mode) {
    switch (mode & S_IFMT) {
        case S_IFREG: return kRegular;
        case S_IFDIR: return kDirectory;
        case S_IFCHR: return kCharacterDevice;
        case S_IFBLK: return kBlockDevice;
        case S_IFIFO: return kFifo;
        default: return kOtherKind;
    }
}

uint16_t typeOf(const char* path, const struct stat& status, const Mount& mount) {
    uint16_t base = baseTypeOf(status.st_mode);
    uint16_t type = base | (base == kRegular || base == kDirectory ? kFileOrDirectory : kSpecial);
    if (status.st_ino == mount.inode) {
        return type | (mount.type == MountType::remote ? kRemoteRoot : kLocalRoot);
    }
    if (base == kDirectory && IsVirtual(path)) return type | kLocalRoot;
    if (base == kRegular && status.st_nlink > 1) type |= kHardLinked;
    return type | kOrdinary;
}

uint32_t saturated(int64_t value) { return std::min<int64_t>(value, UINT32_MAX); }

void copyStatus(const struct stat& status, Attrib& attrib) {
    int64_t kilobytes = (status.st_blocks + 1) / 2;  // a block is half a kilobyte
    attrib.size = saturated(status.st_size);
    attrib.sparse = status.st_size > 1 && kilobytes * kBytesPerKilobyte < status.st_size;
    attrib.dep.inode = status.st_ino;
    attrib.dep.mode = status.st_mode;
    attrib.dep.userId = status.st_uid;
    attrib.dep.groupId = status.st_gid;
    attrib.dep.modified = status.st_mtime;
    attrib.dep.statusChanged = status.st_ctime;
    attrib.dep.accessed = status.st_atime;
    attrib.dep.allocatedKilobytes = saturated(kilobytes);
}

}  // namespace

void fioForgetMounts() { forgetMounts(); }

bool IsVirtual(std::string_view path) { return ChkDupDomainEntry(path, options.virtualMountList); }

int fioGetAttrib(const char* path, Attrib& attrib, bool follow) {
    attrib = {.format = kAttribFormat};
    if (!Mounts) {
        if (int result = GetSunMounts()) return result;
    }

    attrib.type = kUnknown;
    struct stat status;
    if ((follow ? stat(path, &status) : lstat(path, &status)) != 0) {
        if (errno != ENOENT) {
            trPrintf(tr::kGeneral | tr::kFileOps, "fioGetAttrib: statx error for %s, errno = %d\n",
                     path, errno);
        }
        return TransErrno(errno, "statx");
    }
    attrib.platformCode = kPlatformCode;
    attrib.dep.kind = kAttribDepKind;

    if (S_ISLNK(status.st_mode)) {
        attrib.type = kRegular | kSymbolicLink | kFileOrDirectory;
    } else {
        auto device = static_cast<int>(status.st_dev);
        if (!mountOf(status.st_dev)) {
            trPrintf(kMountClasses, "Retry GetSunMounts for st_dev %d path %s\n", device, path);
            if (int result = GetSunMounts()) return result;
        }
        const Mount* mount = mountOf(status.st_dev);
        if (!mount) {
            trPrintf(kMountClasses, "Device number %d for %s not found.\n", device, path);
            return rc::kOk;
        }
        attrib.mountType = mount->type;
        attrib.type = typeOf(path, status, *mount);
    }
    copyStatus(status, attrib);
    trPrintf(tr::kFileOps, "fioGetAttrib: type: %o size: %lu for %s\n", attrib.type,
             static_cast<unsigned long>(attrib.size), path);
    return rc::kOk;
}
