// Checking and joining object names, finding their file space, and converting dates.
#include "api/names.h"

#include "common/text.h"

int checkDirDel(const ApiObjName& name) {
    if (name.fileSpace[0] != '/') return VRN_RC_BAD_FS_NAME;
    char first = name.highLevel[0];
    if (first != '\0' && first != '/' && first != '*' && first != '?') return VRN_RC_BAD_HIGH_LEVEL;
    return name.lowLevel[0] == '/' ? VRN_RC_OK : VRN_RC_BAD_LOW_LEVEL;
}

int checkName(const ApiObjName* name) {
    if (!name) return VRN_RC_BAD_ARGUMENT;
    if (!isTerminated(name->fileSpace)) return VRN_RC_LONG_FS_NAME;
    if (!isTerminated(name->highLevel)) return VRN_RC_LONG_HIGH_LEVEL;
    if (!isTerminated(name->lowLevel)) return VRN_RC_LONG_LOW_LEVEL;
    return checkDirDel(*name);
}

int getFullPath(std::span<char, kFullPathSize> path, const ApiObjName& name) {
    TextWriter joined(path);
    joined.append(name.fileSpace).append(name.highLevel).append(name.lowLevel);
    size_t end = joined.size();
    if (path[0] != '/') return VRN_RC_BAD_PATH;
    if (end > 1 && path[end - 1] == '/') --end;

    size_t kept = 1;
    for (size_t i = 1; i < end; ++i) {
        if (path[i] != '/' || path[kept - 1] != '/') path[kept++] = path[i];
    }
    path[kept] = '\0';
    return VRN_RC_OK;
}

ObjectName verbName(uint32_t fsId, const ApiObjName& name) {
    return {fsId, static_cast<ObjectType>(name.type), name.highLevel, name.lowLevel};
}

const FsTentry* fsFindLocalFS(const ApiSessData& data, std::string_view name) {
    return data.fsTable ? fsEntryNamed(*data.fsTable, name) : nullptr;
}

uint16_t Date2VrnDate(ApiDate& out, const nfDate& date) {
    out.year = date.year;
    out.month = date.month;
    out.day = date.day;
    out.hour = date.hour;
    out.minute = date.minute;
    out.second = date.second;
    return out.year;
}
