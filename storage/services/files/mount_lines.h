// What the lines of the mount table mean to the library.
#pragma once

#include <string_view>

#include "mount_table.h"
#include "services/files/attributes.h"

/// Marks the line of a daemon that only pretends to be a file system.
inline constexpr std::string_view kDaemonMark = ":(pid";

inline bool holdsNoFiles(std::string_view type) {
    return type == "swap" || type == "proc" || type == "fdfs";
}

inline MountType mountTypeOf(std::string_view type) {
    for (std::string_view local : {"ufs", "XENIX", "s5", "vxfs", "bfs", "lo"}) {
        if (type == local) return MountType::local;
    }
    return type == "hs" ? MountType::cdRom : MountType::remote;
}
