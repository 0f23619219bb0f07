// The mount table as a run of records of variable length.
#pragma once

#include <cstdint>

#include "common/bytes.h"

/// Heads one record; its texts follow. Every record is a multiple of four bytes long.
struct MountRecord {
    enum Flag : uint32_t { kReadOnly = 1, kRemovable = 2, kDevice = 4, kRemote = 8 };
    enum Field { kObject, kMountPoint, kHost, kHostName, kInformation, kArguments, kFieldCount };

    uint32_t revision;
    uint32_t length;
    uint32_t fileSystemId;
    uint32_t unused1;
    uint32_t device;  ///< from the option "dev=", else 0
    uint32_t unused2[2];
    uint32_t flags;
    uint32_t kind;  ///< a MountType
    struct {
        int16_t offset;  ///< from the start of the record
        int16_t size;
    } fields[kFieldCount];

    const char* text(Field field) const {
        return reinterpret_cast<const char*>(this) + fields[field].offset;
    }
};
static_assert(sizeof(MountRecord) == 60);

/// The one command of mntctl().
inline constexpr int kMountQuery = 2;

/// Writes a record for each mounted file system and returns their number. When they do not fit, it
/// returns 0 and the buffer begins with the size needed, as a uint32_t. Returns -1, with errno set,
/// for another command, a buffer without room for that size, or a table that cannot be opened.
int mntctl(int command, MutableBytes buffer);
