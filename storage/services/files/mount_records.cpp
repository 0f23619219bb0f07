// Turning the lines of the mount table into mount records.
#include "services/files/mount_records.h"

#include <sys/statvfs.h>

#include <cerrno>
#include <cstdlib>

#include "common/text.h"
#include "messages/options.h"
#include "services/files/mount_lines.h"
#include "services/trace.h"

namespace {

constexpr uint32_t kRevision = 1;
constexpr size_t kAlignment = 4;

struct RecordTexts {
    std::string_view of[MountRecord::kFieldCount];
};

RecordTexts textsOf(const MountLine& line) {
    std::string_view special = line.special;
    size_t colon = special.find(':');
    if (std::string_view(line.type) != "nfs" || colon == std::string_view::npos) {
        return {line.mountPoint, line.mountPoint, "-", "-"};
    }
    std::string_view host = slice(special, 0, colon);
    return {slice(special, colon + 1), line.mountPoint, host, host};
}

size_t roomFor(std::string_view text) { return (text.size() / kAlignment + 1) * kAlignment; }

// What follows the name of an option, or null. "ro" is not found in "errors=remount-ro".
const char* findOption(std::string_view list, std::string_view name) {
    while (!list.empty()) {
        if (slice(list, 0, list.find_first_of(",=")) == name) return list.data() + name.size();
        size_t comma = list.find(',');
        list = comma == std::string_view::npos ? "" : slice(list, comma + 1);
    }
    return nullptr;
}

uint32_t flagsOf(const MountLine& line) {
    MountType type = mountTypeOf(line.type);
    uint32_t flags = 0;
    if (type == MountType::remote) {
        flags |= MountRecord::kRemote;
    } else if (std::string_view(line.type) != "lo") {
        flags |= MountRecord::kDevice;
    }
    if (type == MountType::cdRom) flags |= MountRecord::kRemovable;
    if (findOption(line.options, "ro")) flags |= MountRecord::kReadOnly;
    return flags;
}

// Returns the length of the record, whether or not it fitted.
size_t writeRecord(const MountLine& line, ByteWriter& out) {
    RecordTexts texts = textsOf(line);
    MountRecord record{.revision = kRevision, .length = sizeof record};
    for (int i = 0; i < MountRecord::kFieldCount; ++i) {
        record.fields[i].offset = record.length;
        record.fields[i].size = roomFor(texts.of[i]);
        record.length += record.fields[i].size;
    }
    MutableBytes room = out.reserve(record.length);
    if (room.empty()) return record.length;

    struct statvfs status;
    if (statvfs(line.mountPoint, &status) == 0) record.fileSystemId = status.f_fsid;
    const char* device = findOption(line.options, "dev");
    if (device && *device == '=') record.device = strtoul(device + 1, nullptr, 16);
    record.flags = flagsOf(line);
    record.kind = static_cast<uint32_t>(mountTypeOf(line.type));

    memset(room.data(), 0, room.size());
    copyBytes(room, bytesOf(record));
    for (int i = 0; i < MountRecord::kFieldCount; ++i) {
        copyBytes(room.subspan(record.fields[i].offset), asBytes(texts.of[i]));
    }
    return record.length;
}

bool isListed(const MountLine& line) {
    return !holdsNoFiles(line.type) && std::string_view(line.type) != "stats" &&
           std::string_view(line.special).find(kDaemonMark) == std::string_view::npos;
}

}  // namespace

int mntctl(int command, MutableBytes buffer) {
    uint32_t needed = 0;
    if (command != kMountQuery || buffer.size() < sizeof needed) {
        errno = EINVAL;
        return -1;
    }
    MountTable* table = openMountTable();
    if (!table) {
        trNlsPrintf(tr::kGeneral | tr::kFileOps | tr::kFs, msg::kMountTableUnopened,
                    kMountTableName);
        return -1;
    }

    ByteWriter out(buffer);
    int count = 0;
    for (MountLine line; readMountLine(table, line);) {
        if (!isListed(line)) continue;
        needed += writeRecord(line, out);
        ++count;
    }
    closeMountTable(table);

    if (out.ok() && count > 0) return count;
    copyBytes(buffer, bytesOf(needed));
    return 0;
}
