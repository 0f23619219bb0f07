// The record behind the application's handle, and everything that it owns. A process has one.
#pragma once

#include <cstdint>

#include "session/file_space_table.h"
#include "session/session.h"
#include "vrnapi.h"

struct BindSave;
struct GetWork;
struct QuerySave;
struct SendWork;

/// Where a handle stands in the call order. A handle is "bound" from its first vrnBindMC on.
enum CallState : uint32_t {
    stNone,
    stTerminated,
    stGetBegun,
    stGetBegunBound,
    stGetObj,
    stGetObjBound,
    stQuery,
    stQueryBound,
    stSendObj,
    stIdle,
    stIdleBound,
    stTxn,
    stTxnBound,
};

inline constexpr size_t kPasswordSize = VRN_MAX_PASSWORD + 1;

/// What the option string of vrnInit asked for besides options.
struct OptionStringFlags {
    bool noTrace;
    uint8_t spare;
};

/// Every pointer is null or owns a block from malloc.
struct ApiSessData {
    uint32_t magic;
    CallState state;
    CallState pendingState;  ///< takes effect when the call in progress has done its work

    bool initialised;    ///< vrnInit has completed
    bool policyLoaded;   ///< the policy set in memory is this handle's, not an earlier one's
    bool restartFailed;  ///< the session is closed, and the next call that needs it opens it again
    char* configFile;
    OptionStringFlags* optionStringFlags;

    // What a session is opened with, also when it has to be opened again.
    char* password;  ///< kPasswordSize bytes
    char* platform;
    char owner[VRN_MAX_OWNER + 1];

    Session* session;
    FsTable* fsTable;

    uint32_t queryType;
    bool queryEnded;  ///< the server has sent the last of the query's responses
    QuerySave* querySave;
    BindSave* bindSave;
    GetWork* getWork;
    SendWork* sendWork;
};

struct ApiAnchor {
    uint32_t magic;
    uint32_t handle;
    ApiSessData* data;
};

/// The process's anchor, or null.
extern ApiAnchor* globalAnchor;

/// Makes the anchor, in the idle state. While one exists, the call is out of order.
int anCreateAnchor(ApiAnchor*& anchor);

int anFindAnchor(uint32_t handle, ApiAnchor*& anchor);

/// Frees the anchor and all that it owns. Its session must have been terminated.
int anDeleteAnchor(uint32_t handle);
