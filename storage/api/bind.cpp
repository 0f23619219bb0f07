// Binding the next object to its management class and copy group.
#include "api/bind.h"

#include "api/call_order.h"
#include "api/heap.h"
#include "api/names.h"
#include "common/text.h"
#include "services/trace.h"
#include "session/binding.h"

namespace {

// Finds the management class that the policy gives an object, and keeps the result for the send
// that follows. vrnBindMC first runs findClass, which checks the request and does the lookup, then
// remember, which fills the session's BindSave, and last describe, which fills the caller's
// record. A request that fails in findClass leaves an earlier BindSave as it was.
int findClass(const ApiSessData& data, const ApiObjName& name, uint32_t sendType, Attrib& bound) {
    char path[kFullPathSize];
    if (int code = getFullPath(path, name)) return code;
    if (!isBackup(sendType) && !isArchive(sendType)) return VRN_RC_BAD_BIND_TYPE;
    if (!isFileOrDirectory(name)) return VRN_RC_BAD_OBJECT_TYPE;
    if (!data.policyLoaded) return VRN_RC_NO_POLICY;

    if (name.type == VRN_OBJECT_FILE) {
        pbFileBind(path, bound, isBackup(sendType) ? BindKind::backup : BindKind::archive);
    } else {
        pbDirBind(bound);
    }
    // Exclusion stops only backups; an archive of the same object goes on.
    if (isBackup(sendType) && bound.includeState == IncludeState::excluded) {
        trPrintf(tr::kApi, "vrnBindMC: object is excluded.\n");
        return VRN_RC_EXCLUDED;
    }
    return VRN_RC_OK;
}

void remember(BindSave& save, const ApiObjName& name, uint32_t sendType, const Attrib& bound) {
    save.object = name;
    save.forBackup = isBackup(sendType);
    // Cleared before the early returns below, so that without a class or a fitting group exists
    // stays false and no earlier bind's group remains.
    save.copyGroup = {};
    const MgmtClass* mgmtClass = bound.mgmtClass;
    if (!mgmtClass) return;
    save.classNumber = mgmtClass->number;
    copyText(save.className, mgmtClass->name);

    const CopyGroup* group = isBackup(sendType) ? mgmtClass->backupGroup : mgmtClass->archiveGroup;
    if (!group) return;
    save.includeState = bound.includeState;
    save.copyGroup = {.exists = true, .number = group->number};
    copyText(save.copyGroup.name, group->name);
    copyText(save.copyGroup.destination, group->destination);
}

// Reports whether both groups exist, although remember keeps only the one for the send type. The
// class name is read from save, so remember must have run before.
void describe(ApiMcBinding& binding, const BindSave& save, const MgmtClass* mgmtClass) {
    const CopyGroup* backup = mgmtClass ? mgmtClass->backupGroup : nullptr;
    const CopyGroup* archive = mgmtClass ? mgmtClass->archiveGroup : nullptr;
    copyText(binding.className, save.className);
    binding.hasBackupGroup = backup != nullptr;
    binding.hasArchiveGroup = archive != nullptr;
    copyText(binding.backupGroup, backup ? backup->name : "");
    copyText(binding.archiveGroup, archive ? archive->name : "");
}

}  // namespace

int16_t vrnBindMC(uint32_t handle, const ApiObjName* name, uint32_t sendType,
                  ApiMcBinding* binding) {
    return runCall(handle, Event::bindMc, [&](ApiSessData& data) {
        if (int code = checkRecord(binding)) return code;
        if (int code = checkName(name)) return code;
        Attrib bound{};
        if (int code = findClass(data, *name, sendType, bound)) return code;

        // Allocated on the first bind and overwritten by later ones; freeSessData frees it with
        // the anchor.
        if (!data.bindSave) data.bindSave = allocate<BindSave>();
        if (!data.bindSave) return VRN_RC_NO_MEMORY;
        remember(*data.bindSave, *name, sendType, bound);
        describe(*binding, *data.bindSave, bound.mgmtClass);
        trPrintf(tr::kApi, "vrnBindMC: ended successfully.mcName = %s\n", binding->className);
        return VRN_RC_OK;
    });
}
