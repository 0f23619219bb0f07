// The lists of file systems, made from the mount records.
#include "services/files/file_systems.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "messages/options.h"
#include "services/files/attributes.h"
#include "services/files/mount_records.h"
#include "services/options/option_lists.h"
#include "services/trace.h"

namespace {

constexpr int kMostAttempts = 10;

// The records as last read.
struct {
    uint8_t* bytes;
    uint32_t size;
    int count;
} kept;

template <typename Visit>
void forEachRecord(Visit visit) {
    const uint8_t* next = kept.bytes;
    for (int i = 0; i < kept.count; ++i) {
        const auto& record = *reinterpret_cast<const MountRecord*>(next);
        visit(record);
        next += record.length;
    }
}

// The size of all records; 0 when there are none or the table cannot be read.
uint32_t sizeOfRecords() {
    uint32_t size = 0;
    if (mntctl(kMountQuery, mutableBytesOf(size)) < 0) {
        trNlsPrintf(tr::kFs, msg::kMountSizeUnknown, errno);
        return 0;
    }
    trNlsPrintf(tr::kFs, msg::kMountSize, size);
    return size;
}

void traceRecords() {
    trNlsPrintf(tr::kFs, msg::kMountRecordsRead);
    int index = 0;
    forEachRecord([&](const MountRecord& record) {
        trNlsPrintf(tr::kFs, msg::kMountRecord, index++, record.revision, record.length,
                    record.fileSystemId, record.flags, record.kind,
                    record.text(MountRecord::kObject), record.text(MountRecord::kMountPoint),
                    record.text(MountRecord::kHost));
    });
}

// The table may change between asking for its size and reading it.
void GetMountList() {
    trNlsPrintf(tr::kFs, msg::kReadingMountRecords);
    free(kept.bytes);
    kept = {};
    for (int attempt = 0; attempt < kMostAttempts; ++attempt) {
        uint32_t size = sizeOfRecords();
        auto* bytes = static_cast<uint8_t*>(size > 0 ? malloc(size) : nullptr);
        if (!bytes) return;

        int count = mntctl(kMountQuery, {bytes, size});
        if (count > 0) {
            kept = {bytes, size, count};
            traceRecords();
            return;
        }
        trNlsPrintf(tr::kFs, msg::kMountTableChanged, errno);
        free(bytes);
    }
}

unsigned DetermineMntType(const MountRecord& record) {
    if (record.kind != static_cast<uint32_t>(MountType::local)) return mount_kind::kOther;
    if (!(record.flags & MountRecord::kDevice)) return mount_kind::kLoopback;
    bool writable = !(record.flags & (MountRecord::kRemovable | MountRecord::kReadOnly));
    return writable ? mount_kind::kLocalWritable : mount_kind::kOther;
}

// The record whose mount point is the longest proper beginning of `path`, or null.
const MountRecord* recordAbove(std::string_view path) {
    const MountRecord* best = nullptr;
    size_t longest = 0;
    forEachRecord([&](const MountRecord& record) {
        std::string_view mountPoint = record.text(MountRecord::kMountPoint);
        if (mountPoint.size() > longest && mountPoint != path && path.starts_with(mountPoint)) {
            best = &record;
            longest = mountPoint.size();
        }
    });
    return best;
}

}  // namespace

char** GetFSList(unsigned mask) {
    if (sizeOfRecords() != kept.size) GetMountList();

    size_t most = kept.count;
    for (DomainEntry* entry = options.virtualMountList; entry; entry = entry->next) ++most;
    auto** names = static_cast<char**>(calloc(most + 1, sizeof(char*)));
    if (!names) return nullptr;

    size_t count = 0;
    bool complete = true;
    auto offer = [&](const char* name, unsigned kind) {
        if (!complete || !(kind & mask)) return;
        names[count] = strdup(name);
        complete = names[count++] != nullptr;
    };

    forEachRecord([&](const MountRecord& record) {
        const char* mountPoint = record.text(MountRecord::kMountPoint);
        offer(mountPoint, DetermineMntType(record));
        trNlsPrintf(tr::kFs, msg::kFileSystemKind, mountPoint, DetermineMntType(record));
    });
    for (DomainEntry* entry = options.virtualMountList; entry; entry = entry->next) {
        const MountRecord* above = recordAbove(entry->name());
        if (!above) {
            trNlsPrintf(tr::kFs, msg::kVirtualMountHomeless, entry->name());
            continue;
        }
        offer(entry->name(), DetermineMntType(*above));
        trNlsPrintf(tr::kFs, msg::kVirtualMountKind, entry->name(),
                    above->text(MountRecord::kMountPoint), DetermineMntType(*above));
    }

    if (complete && count > 0) return names;
    FreeFSList(names);
    return nullptr;
}

void FreeFSList(char** names) {
    for (char** name = names; name && *name; ++name) free(*name);
    free(names);
}
