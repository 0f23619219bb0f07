// What the queries share: their saved state, and the readers of their results.
#pragma once

#include "api/anchor.h"

/// What the results of a query need to know of its question.
struct QuerySave {
    // Active backups: the responses name neither.
    char fileSpace[VRN_MAX_FILE_SPACE + 1];
    uint8_t objectType;

    // Management classes.
    bool withCopyGroups;
    bool done;
    char className[32];      ///< empty: the classes of the list
    const char** classList;  ///< ends with a null
    size_t position;
};

void releaseQuerySave(QuerySave*& save);

/// Each fills the next result of its kind, or gives VRN_RC_FINISHED when there is none.
int ArchQueryRespOne(ApiSessData& data, ApiArchQueryResp& result);
int BackQueryRespOne(ApiSessData& data, ApiBackQueryResp& result);
int ABackQueryRespOne(ApiSessData& data, ApiActiveBackQueryResp& result);
int getNextFS(ApiSessData& data, ApiFsQueryResp& result);
int GetNextMC(ApiSessData& data, ApiMcQueryResp& result);

/// Reads one response of a file-space query. `ended` becomes true at the server's EndTxn, and
/// nothing is read while it is.
int apicuGetFSQryResp(Session& session, ApiFsQueryResp& result, bool& ended);

int BeginQueryMC(ApiSessData& data, const ApiMcQuery& query);
