// The rules for object names, and the small conversions that the calls share.
#pragma once

#include <span>
#include <string_view>

#include "api/anchor.h"
#include "session/object_verbs.h"

/// Holds the three parts of any name joined.
inline constexpr size_t kFullPathSize =
    VRN_MAX_FILE_SPACE + VRN_MAX_HIGH_LEVEL + VRN_MAX_LOW_LEVEL + 1;

inline bool isFileOrDirectory(const ApiObjName& name) {
    return name.type == VRN_OBJECT_FILE || name.type == VRN_OBJECT_DIRECTORY;
}

/// Checks that each part of a name begins as it must.
int checkDirDel(const ApiObjName& name);

/// Checks that there is a name and that each part ends inside its field, then checkDirDel. The
/// functions below take only names that have passed.
int checkName(const ApiObjName* name);

/// Joins the parts of a name into one path without doubled or trailing slashes.
int getFullPath(std::span<char, kFullPathSize> path, const ApiObjName& name);

/// The name as the verbs take it.
ObjectName verbName(uint32_t fsId, const ApiObjName& name);

/// The entry of exactly this name in the handle's file-space table, or null.
const FsTentry* fsFindLocalFS(const ApiSessData& data, std::string_view name);

/// Converts a date for the application and returns its year.
uint16_t Date2VrnDate(ApiDate& out, const nfDate& date);
