// The public records are a binary interface: their offsets on the reference ABI never change.
#include <cstddef>

#include "common/endian.h"
#include "vrnapi.h"

// A record without pointers lies the same on every host, so its layout is checked on each; one
// that holds pointers has these offsets on the reference ABI.
#define ASSERT_SIZE(Record, size) static_assert(sizeof(Record) == (size))
#define ASSERT_AT(Record, field, offset) static_assert(offsetof(Record, field) == (offset))
#define ASSERT_REFERENCE_SIZE(Record, size) \
    static_assert(!kReferenceAbi || sizeof(Record) == (size))
#define ASSERT_REFERENCE_AT(Record, field, offset) \
    static_assert(!kReferenceAbi || offsetof(Record, field) == (offset))

ASSERT_SIZE(ApiVersion, 6);
ASSERT_SIZE(ApiDate, 8);
ASSERT_SIZE(ApiObjName, 2308);
ASSERT_AT(ApiObjName, highLevel, 1025);
ASSERT_AT(ApiObjName, lowLevel, 2050);
ASSERT_AT(ApiObjName, type, 2307);

ASSERT_REFERENCE_SIZE(ApiBuffer, 16);
ASSERT_REFERENCE_AT(ApiBuffer, length, 4);
ASSERT_REFERENCE_AT(ApiBuffer, used, 8);
ASSERT_REFERENCE_AT(ApiBuffer, data, 12);

ASSERT_SIZE(ApiSessionReport, 1668);
ASSERT_AT(ApiSessionReport, serverPort, 68);
ASSERT_AT(ApiSessionReport, serverDate, 70);
ASSERT_AT(ApiSessionReport, serverText, 78);
ASSERT_AT(ApiSessionReport, serverVersion, 112);
ASSERT_AT(ApiSessionReport, platform, 120);
ASSERT_AT(ApiSessionReport, separators, 137);
ASSERT_AT(ApiSessionReport, compression, 139);
ASSERT_AT(ApiSessionReport, maxTxnObjects, 148);
ASSERT_AT(ApiSessionReport, owner, 215);
ASSERT_AT(ApiSessionReport, configFile, 280);
ASSERT_AT(ApiSessionReport, noTrace, 1560);
ASSERT_AT(ApiSessionReport, policySet, 1592);
ASSERT_AT(ApiSessionReport, policyActivated, 1624);
ASSERT_AT(ApiSessionReport, defaultClass, 1632);
ASSERT_AT(ApiSessionReport, policyValue2070, 1664);

ASSERT_REFERENCE_SIZE(ApiFsRegistration, 532);
ASSERT_REFERENCE_AT(ApiFsRegistration, type, 8);
ASSERT_REFERENCE_AT(ApiFsRegistration, capacity, 20);
ASSERT_REFERENCE_AT(ApiFsRegistration, info, 30);

ASSERT_REFERENCE_SIZE(ApiFsUpdate, 528);
ASSERT_REFERENCE_AT(ApiFsUpdate, capacity, 16);
ASSERT_REFERENCE_AT(ApiFsUpdate, info, 26);

ASSERT_SIZE(ApiMcBinding, 108);
ASSERT_AT(ApiMcBinding, hasBackupGroup, 36);
ASSERT_AT(ApiMcBinding, backupGroup, 44);
ASSERT_AT(ApiMcBinding, archiveGroup, 75);

ASSERT_REFERENCE_SIZE(ApiArchiveDesc, 8);
ASSERT_REFERENCE_SIZE(ApiObjAttributes, 88);
ASSERT_REFERENCE_AT(ApiObjAttributes, sizeEstimate, 68);
ASSERT_REFERENCE_AT(ApiObjAttributes, alreadyCompressed, 76);
ASSERT_REFERENCE_AT(ApiObjAttributes, infoLength, 80);

ASSERT_REFERENCE_SIZE(ApiDeleteInfo, 12);
ASSERT_REFERENCE_AT(ApiDeleteInfo, archive.id, 4);
ASSERT_REFERENCE_AT(ApiDeleteInfo, backup.copyGroup, 8);

ASSERT_REFERENCE_SIZE(ApiArchQuery, 48);
ASSERT_REFERENCE_AT(ApiArchQuery, storedFrom, 12);
ASSERT_REFERENCE_AT(ApiArchQuery, expiresTo, 36);

ASSERT_REFERENCE_SIZE(ApiBackQuery, 16);
ASSERT_REFERENCE_AT(ApiBackQuery, state, 12);

ASSERT_REFERENCE_SIZE(ApiMcQuery, 12);
ASSERT_SIZE(ApiArchQueryResp, 2960);
ASSERT_AT(ApiArchQueryResp, copyGroup, 2312);
ASSERT_AT(ApiArchQueryResp, owner, 2347);
ASSERT_AT(ApiArchQueryResp, id, 2412);
ASSERT_AT(ApiArchQueryResp, mediaClass, 2428);
ASSERT_AT(ApiArchQueryResp, stored, 2430);
ASSERT_AT(ApiArchQueryResp, description, 2446);
ASSERT_AT(ApiArchQueryResp, infoLength, 2702);

ASSERT_SIZE(ApiBackQueryResp, 2704);
ASSERT_AT(ApiBackQueryResp, copyGroup, 2312);
ASSERT_AT(ApiBackQueryResp, id, 2412);
ASSERT_AT(ApiBackQueryResp, state, 2429);
ASSERT_AT(ApiBackQueryResp, infoLength, 2446);

ASSERT_SIZE(ApiActiveBackQueryResp, 2680);
ASSERT_AT(ApiActiveBackQueryResp, copyGroup, 2312);
ASSERT_AT(ApiActiveBackQueryResp, stored, 2412);
ASSERT_AT(ApiActiveBackQueryResp, info, 2422);

ASSERT_SIZE(ApiFsQueryResp, 1580);
ASSERT_AT(ApiFsQueryResp, name, 2);
ASSERT_AT(ApiFsQueryResp, type, 1027);
ASSERT_AT(ApiFsQueryResp, occupancy, 1060);
ASSERT_AT(ApiFsQueryResp, info, 1078);

ASSERT_SIZE(ApiMcQueryResp, 436);
ASSERT_AT(ApiMcQueryResp, description, 33);
ASSERT_AT(ApiMcQueryResp, archive.destination, 328);
ASSERT_AT(ApiMcQueryResp, backup, 360);
ASSERT_AT(ApiMcQueryResp, backup.value4070, 400);

ASSERT_SIZE(ApiRange, 20);
ASSERT_AT(ApiRange, offset, 4);

ASSERT_REFERENCE_SIZE(ApiGetList, 16);
ASSERT_REFERENCE_AT(ApiGetList, ids, 8);

static_assert(offsetof(ApiMcQueryResp, archive) == VRN_CLASS_SUMMARY_SIZE);
