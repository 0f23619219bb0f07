// What the local file system says about a path, and the library's codes for its errors.
#pragma once

#include <cstdint>
#include <string_view>

struct MgmtClass;

enum class MountType : uint8_t { local = 0, remote = 2, cdRom = 5 };

/// The type word of an object: a base type, an object class and flags.
namespace file_type {
inline constexpr uint16_t kBaseMask = 0x07;
inline constexpr uint16_t kRegular = 1;
inline constexpr uint16_t kDirectory = 2;
inline constexpr uint16_t kCharacterDevice = 3;
inline constexpr uint16_t kBlockDevice = 4;
inline constexpr uint16_t kFifo = 5;
inline constexpr uint16_t kOtherKind = 6;

inline constexpr uint16_t kClassMask = 0x38;
inline constexpr uint16_t kOrdinary = 8;
inline constexpr uint16_t kSymbolicLink = 16;
inline constexpr uint16_t kLocalRoot = 24;  ///< also a virtual mount point
inline constexpr uint16_t kRemoteRoot = 32;

inline constexpr uint16_t kFileOrDirectory = 0x240;
inline constexpr uint16_t kSpecial = 0x80;
inline constexpr uint16_t kHardLinked = 0x100;

/// The path cannot be examined, or its file system is not in the mount table.
inline constexpr uint16_t kUnknown = kOtherKind | kSpecial;
}  // namespace file_type

/// What the include-exclude list says about an object.
enum class IncludeState : uint32_t { excluded, included, byDefault };

/// The attributes that are particular to this platform. Times are in seconds.
struct AttribDep {
    uint8_t kind;
    uint32_t inode;
    uint32_t mode;
    uint32_t userId;
    uint32_t groupId;
    uint32_t modified;
    uint32_t statusChanged;
    uint32_t reserved;
    uint32_t accessed;
    uint32_t allocatedKilobytes;
};

struct Attrib {
    uint8_t platformCode;
    MountType mountType;
    uint8_t format;
    uint32_t size;  ///< stops at the largest value
    uint16_t type;  ///< see file_type

    // The binding to a management class fills these.
    MgmtClass* mgmtClass;
    uint32_t classNumber;
    uint32_t copyGroupNumber;
    IncludeState includeState;

    bool sparse;
    AttribDep dep;
};

/// Examines a path, or with `follow` what it links to. Returns 0, the code of TransErrno(), 102 (no
/// memory) or 179 (no mount table).
int fioGetAttrib(const char* path, Attrib& attrib, bool follow);

/// Drops the cache of mount points, so that the next call reads the mount table afresh.
void fioForgetMounts();

/// True for a path that VIRTUALMOUNTPOINT names.
bool IsVirtual(std::string_view path);

/// The return code for an error number that `function` gave. An unexpected one is logged.
int TransErrno(int error, const char* function);

/// Where shared memory should be attached to stay clear of the heap. Here the system chooses.
inline void* fioGetHeapSeg() { return nullptr; }
