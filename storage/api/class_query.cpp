// The query for management classes, which the policy set in memory answers.
#include "api/heap.h"
#include "api/query.h"
#include "common/text.h"
#include "services/trace.h"
#include "services/words.h"
#include "session/policy.h"

namespace {

bool exists(const CopyGroup* group) { return group && group->name[0] != '\0'; }

// Fills what both kinds of copy group have. False when a name does not fit.
template <typename Group>
bool describeGroup(const CopyGroup& group, Group& out) {
    out.value4030 = group.value4030;
    out.serialization = group.serialization;
    out.mode = group.mode;
    return copyText(out.name, group.name) && copyText(out.destination, group.destination);
}

bool describeCopyGroups(const MgmtClass& mgmtClass, ApiMcQueryResp& result) {
    if (const CopyGroup* group = mgmtClass.archiveGroup; exists(group)) {
        result.archive.value4080 = group->value4080;
        if (!describeGroup(*group, result.archive)) return false;
    }
    if (const CopyGroup* group = mgmtClass.backupGroup; exists(group)) {
        result.backup.value4040 = group->value4040;
        result.backup.value4050 = group->value4050;
        result.backup.value4060 = group->value4060;
        result.backup.value4070 = group->value4070;
        if (!describeGroup(*group, result.backup)) return false;
    }
    return true;
}

}  // namespace

int BeginQueryMC(ApiSessData& data, const ApiMcQuery& query) {
    if (!query.className) return VRN_RC_BAD_ARGUMENT;
    data.querySave = allocate<QuerySave>();
    if (!data.querySave) return VRN_RC_NO_MEMORY;
    QuerySave& save = *data.querySave;
    save.withCopyGroups = query.withCopyGroups != 0;
    if (!copyText(save.className, query.className)) return VRN_RC_UNKNOWN_CLASS;
    StrUpper(save.className);
    if (save.className[0] != '\0') return VRN_RC_OK;

    save.classList = psqGetMCList();
    if (save.classList) return VRN_RC_OK;
    trPrintf(tr::kApi, "BeginQueryMC: psqGetMCList no list returned\n");
    return VRN_RC_NO_POLICY;
}

int GetNextMC(ApiSessData& data, ApiMcQueryResp& result) {
    if (!data.querySave) {
        trPrintf(tr::kApi, "GetNextMC: Save area not set up\n");
        return VRN_RC_OUT_OF_ORDER;
    }
    QuerySave& save = *data.querySave;
    const char* name = save.classList ? save.classList[save.position] : save.className;
    if (save.done || !name) return VRN_RC_FINISHED;
    const MgmtClass* mgmtClass = psqGetMC(name);
    if (!mgmtClass) return VRN_RC_UNKNOWN_CLASS;
    save.done = !save.classList || !save.classList[++save.position];

    result = {.version = VRN_RECORD_VERSION};
    bool fits = copyText(result.name, mgmtClass->name) &&
                copyText(result.description, mgmtClass->description) &&
                (!save.withCopyGroups || describeCopyGroups(*mgmtClass, result));
    trPrintf(tr::kApi, "GetNextMC: mcName = %s\n", result.name);
    return fits ? VRN_RC_OK : VRN_RC_PROTOCOL_ERROR;
}
