// What vrnBindMC leaves for the vrnSendObj that follows it.
#pragma once

#include "services/files/attributes.h"
#include "vrnapi.h"

struct BoundCopyGroup {
    bool exists;
    uint32_t number;
    char name[VRN_MAX_POLICY_NAME + 1];
    char destination[VRN_MAX_POLICY_NAME + 1];
};

struct BindSave {
    ApiObjName object;
    bool forBackup;  ///< bound for a backup send type, else for an archive one
    uint32_t classNumber;
    char className[VRN_MAX_POLICY_NAME + 1];
    IncludeState includeState;
    BoundCopyGroup copyGroup;  ///< the one for the send type that was bound
};

constexpr bool isBackup(uint32_t sendType) {
    return sendType == VRN_SEND_BACKUP || sendType == VRN_SEND_BACKUP_MOUNT_WAIT;
}

constexpr bool isArchive(uint32_t sendType) {
    return sendType == VRN_SEND_ARCHIVE || sendType == VRN_SEND_ARCHIVE_MOUNT_WAIT;
}
