// The library's copy of a node's file spaces. Applications name a file space by its text, verbs by
// its number; the table translates.
#pragma once

#include <span>
#include <string_view>

#include "session/file_space_verbs.h"

/// Starts out zero, which is an empty table.
struct FsTable {
    FsTentry* entries;  ///< sorted by name
    int32_t count;
};

inline std::span<FsTentry> entriesOf(const FsTable& table) {
    return {table.entries, static_cast<size_t>(table.count)};
}

/// The order of the table: that of the names' bytes.
int FSCmp(const FsTentry& a, const FsTentry& b);

/// The entry of exactly this name, or null. An entry whose name was cut is never the one: its name
/// may be another file space's whole name.
const FsTentry* fsEntryNamed(const FsTable& table, std::string_view name);

/// Loads the table afresh. A failure leaves it as it was.
int fsGetTable(Session& session, std::string_view node, FsTable& table);

/// Empties the table and frees its entries.
void fsRemTable(FsTable& table);

/// Takes the file space of this number out of the table, if it is there.
void fsRemEntry(FsTable& table, uint32_t number);

/// The number of exactly this name, or NULL_FSID. An empty table is loaded first.
uint32_t fsFindNumber(Session& session, std::string_view node, std::string_view name,
                      FsTable& table);

/// The name of a number, or an empty text. An empty table is loaded first. The text lasts until the
/// table is loaded again or removed.
const char* fsFindName(Session& session, std::string_view node, uint32_t number, FsTable& table);

/// Finds a file space by its number or, given NULL_FSID, by its whole name. One that the table
/// lacks is asked of the server by name (124 when that has none either) and does not enter the
/// table.
int fsFindTentry(Session& session, std::string_view node, uint32_t number, std::string_view name,
                 const FsTable& table, FsTentry& entry);
