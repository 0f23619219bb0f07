// The platform's table of mounted file systems, read line by line.
#pragma once

inline constexpr char kMountTableName[] = "/etc/mnttab";

/// One line. The texts hold until the next call on the table.
struct MountLine {
    const char* special;  ///< the device, or "host:directory"
    const char* mountPoint;
    const char* type;
    const char* options;  ///< separated by commas
};

struct MountTable;

/// Null, with errno set, when the table cannot be opened.
MountTable* openMountTable();

/// False at the end of the table.
bool readMountLine(MountTable* table, MountLine& line);

void closeMountTable(MountTable* table);
