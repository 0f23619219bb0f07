// The mounted file systems, by kind.
#pragma once

/// The kinds of file system; a mask of them selects from the list.
namespace mount_kind {
inline constexpr unsigned kOther = 1;  ///< remote, removable or read-only
inline constexpr unsigned kLocalWritable = 2;
inline constexpr unsigned kLoopback = 4;
}  // namespace mount_kind

/// The mount points and virtual mount points of the kinds in `mask`, ended by a null pointer. Null
/// when there are none or the list cannot be made.
char** GetFSList(unsigned mask);

/// Frees such a list, which may be null, with its names.
void FreeFSList(char** names);
