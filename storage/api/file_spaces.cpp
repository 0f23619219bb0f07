// Registering, updating and deleting file spaces, which keeps the handle's table current.
#include <unistd.h>

#include "api/call_order.h"
#include "api/names.h"
#include "api/object_format.h"
#include "api/query.h"
#include "api/session_control.h"
#include "api/uint64_pair.h"
#include "services/code_set.h"
#include "services/options.h"
#include "services/trace.h"

namespace {

constexpr uint8_t kDrive = '/';

// The application's information as it travels: behind a head of zeroes.
struct FsInformation {
    uint8_t bytes[kFsInfoHeadSize + VRN_MAX_FS_INFO] = {};
    size_t size = 0;

    int fill(const char* info, size_t length) {
        if (length > VRN_MAX_FS_INFO) return VRN_RC_LONG_FS_INFO;
        memcpy(bytes + kFsInfoHeadSize, info, length);
        size = kFsInfoHeadSize + length;
        return VRN_RC_OK;
    }
    Bytes view() const { return {bytes, size}; }
};

// A longer type would be stored but could never be listed.
int checkType(const char* type) {
    return type && strlen(type) <= VRN_MAX_FS_TYPE ? VRN_RC_OK : VRN_RC_BAD_ARGUMENT;
}

int checkNewName(const char* name) {
    if (!name) return VRN_RC_BAD_ARGUMENT;
    if (name[0] == '\0') return VRN_RC_EMPTY_FS_NAME;
    if (name[0] != '/') return VRN_RC_BAD_FS_NAME;
    if (strlen(name) > VRN_MAX_FILE_SPACE) return VRN_RC_LONG_FS_NAME;
    return clmAnyWildCards(name) ? VRN_RC_WILDCARD_IN_NAME : VRN_RC_OK;
}

int traceFailure(int code, const char* step, const TraceSite& site = tr::kApi) {
    if (code != VRN_RC_OK) trPrintf(site, "%s rc = %d\n", step, code);
    return code;
}

// Whether a change that failed with `code` may all the same have been made: its verb may have gone
// out, and the server's vote was lost with the connection or the trusted agent, or came behind a
// verb out of place.
bool outcomeOpen(int code) {
    return code < 0 || code == VRN_RC_PROTOCOL_ERROR || code == VRN_RC_AGENT_ENDED;
}

// What a change whose table was then read again returns. A connection lost on the way is the
// caller's to know of, since the session has gone with it.
int changeResult(const Session& session, int code, int loaded) {
    if (loaded == VRN_RC_OK) return code;
    return code == VRN_RC_OK || session.state != SessionState::sSignedOn ? loaded : code;
}

// The server must now list exactly one file space of this name.
int confirmRegistration(Session& session, const char* name) {
    int code = cuFSQry(session, session.nodeName, name);
    if (code != VRN_RC_OK) return traceFailure(code, "vrnRegisterFS: cuFSQry");

    ApiFsQueryResp response;
    bool ended = false;
    code = apicuGetFSQryResp(session, response, ended);
    if (code == VRN_RC_OK) {
        code = apicuGetFSQryResp(session, response, ended);
        if (code == VRN_RC_FINISHED) return VRN_RC_OK;
    }
    traceFailure(code, "RegisterFS: apicuGetFSQryResp");
    // Behind a response out of place, or one too many, the server's EndTxn is still to come; a
    // connection lost on the way there is the result.
    if (!ended && session.state == SessionState::sSignedOn) code = abandonFsList(session, code);
    return code == VRN_RC_OK || code == VRN_RC_FINISHED ? VRN_RC_PROTOCOL_ERROR : code;
}

int addFileSpace(ApiSessData& data, const ApiFsRegistration& space) {
    FsInformation information;
    if (int code = information.fill(space.info, space.infoLength)) return code;
    if (int code = checkType(space.type)) return code;

    Session& session = *data.session;
    int code = cuFSAdd(session, {.name = space.name,
                                 .type = space.type,
                                 .information = information.view(),
                                 .drive = kDrive,
                                 .capacity = wholeOf(space.capacity),
                                 .occupancy = wholeOf(space.occupancy)});
    if (code != VRN_RC_OK) {
        traceFailure(code, "vrnRegisterFS: cuFSAdd");
        if (!outcomeOpen(code)) return code;
    } else {
        code = confirmRegistration(session, space.name);
    }
    // Once the server may have taken the verb, the file space may be there whatever the rest said,
    // and must then be found. Without a session the next registration finds it.
    if (session.state != SessionState::sSignedOn) return code;
    int loaded = traceFailure(GetMyFSTable(data), "vrnRegisterFS: fsGetTable");
    return changeResult(session, code, loaded);
}

int updateField(Session& session, uint32_t fsId, const ApiFsUpdate& update, uint16_t field) {
    FsUpdate change{.actions = field};
    FsInformation information;
    if (field == VRN_UPDATE_TYPE) {
        if (int code = checkType(update.type)) return code;
        change.type = update.type;
    } else if (field == VRN_UPDATE_INFO) {
        if (int code = information.fill(update.info, update.infoLength)) return code;
        change.information = information.view();
    } else if (field == VRN_UPDATE_OCCUPANCY) {
        change.occupancy = wholeOf(update.occupancy);
    } else {
        change.capacity = wholeOf(update.capacity);
    }
    return cuFSUpd(session, fsId, change);
}

// A whole name wins; otherwise a name that was cut to fit the table names the one file space
// that was cut to it.
int findSpaceToDelete(ApiSessData& data, std::string_view name, uint32_t& fsId) {
    Session& session = *data.session;
    fsId = fsFindNumber(session, session.nodeName, name, *data.fsTable);
    if (fsId != NULL_FSID) return VRN_RC_OK;
    int cutToName = 0;
    for (const FsTentry& entry : entriesOf(*data.fsTable)) {
        if (entry.nameIsCut && entry.name == name) {
            fsId = entry.number;
            ++cutToName;
        }
    }
    if (cutToName > 1) return VRN_RC_FS_NAME_AMBIGUOUS;
    return cutToName == 1 ? VRN_RC_OK : VRN_RC_FS_UNKNOWN;
}

bool mayDeleteFileSpaces() {
    return getuid() == 0 ||
           (options.nodeFromUserFile == toggle::kOn && options.virtualRootUser == toggle::kOn);
}

}  // namespace

int16_t vrnRegisterFS(uint32_t handle, const ApiFsRegistration* registration) {
    return runCall(handle, Event::registerFs, [&](ApiSessData& data) {
        if (int code = checkRecord(registration)) return code;
        const char* name = registration->name;
        if (int code = checkNewName(name)) return code;
        if (int code = GetMyFSTable(data)) return code;

        Session& session = *data.session;
        FsTentry entry;
        int result = fsFindTentry(session, session.nodeName, NULL_FSID, name, *data.fsTable, entry);
        if (result == VRN_RC_OK) result = VRN_RC_FS_EXISTS;
        if (result == VRN_RC_FS_NOT_IN_TABLE) result = addFileSpace(data, *registration);
        if (result != VRN_RC_OK && result != VRN_RC_FS_EXISTS) return result;
        trPrintf(tr::kApi, "vrnRegisterFS: complete for fsName = %s, rc=%d\n", name, result);
        return result;
    });
}

int16_t vrnUpdateFS(uint32_t handle, const char* name, const ApiFsUpdate* update, uint32_t fields) {
    return runCall(handle, Event::updateFs, [&](ApiSessData& data) {
        if (!name) return VRN_RC_BAD_ARGUMENT;
        if (int code = checkRecord(update)) return code;
        if (int code = GetMyFSTable(data)) return code;
        const FsTentry* entry = fsFindLocalFS(data, name);
        if (!entry) return VRN_RC_FS_UNREGISTERED;

        int result = VRN_RC_OK;
        for (uint16_t field :
             {VRN_UPDATE_TYPE, VRN_UPDATE_INFO, VRN_UPDATE_OCCUPANCY, VRN_UPDATE_CAPACITY}) {
            if (fields & field) result = updateField(*data.session, entry->number, *update, field);
            if (result != VRN_RC_OK) break;
        }
        trPrintf(tr::kApi, "vrnUpdateFS: cuFSUpd rc = %d\n", result);
        return result;
    });
}

int16_t vrnDeleteFS(uint32_t handle, const char* name, uint8_t repository) {
    return runCall(handle, Event::deleteFs, [&](ApiSessData& data) {
        if (!mayDeleteFileSpaces()) return VRN_RC_NOT_PERMITTED;
        if (repository != VRN_REPOSITORY_ALL && repository != VRN_REPOSITORY_ARCHIVE &&
            repository != VRN_REPOSITORY_BACKUP) {
            return VRN_RC_BAD_REPOSITORY;
        }
        if (!name) return VRN_RC_BAD_ARGUMENT;
        uint32_t fsId = NULL_FSID;
        if (int code = findSpaceToDelete(data, name, fsId)) return code;

        Session& session = *data.session;
        int code = cuFSDel(session, fsId, static_cast<Repository>(repository));
        traceFailure(code, "vrnDeleteFS: cuFSDel");
        if (code != VRN_RC_OK && !outcomeOpen(code)) return code;
        // Loaded anew also where the outcome is open. A table that could not be loaded must not
        // offer a file space that may be gone, not even to a session that signs on again after the
        // trusted agent ended; deleting one repository's objects leaves the file space registered.
        int loaded = code;
        if (session.state == SessionState::sSignedOn) {
            loaded = traceFailure(GetMyFSTable(data), "vrnDeleteFS: fsGetTable");
        }
        if (loaded != VRN_RC_OK && repository == VRN_REPOSITORY_ALL) {
            fsRemEntry(*data.fsTable, fsId);
        }
        code = changeResult(session, code, loaded);
        if (code != VRN_RC_OK) return code;
        trPrintf(tr::kApi, "vrnDeleteFS: complete for fsName = %s\n", name);
        return VRN_RC_OK;
    });
}
