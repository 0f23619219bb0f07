// How the driver tells its outcome: the trace, the condition record and first-failure records.
#pragma once

#include <initializer_list>
#include <string_view>

#include "dce/xds.h"
#include "vek/directory.h"
#include "vek/trace.h"

/// The numbers of the driver's functions in the trace.
enum class Traced : uint8_t {
    init = 7,
    lookUpDatabase = 8,
    lookUpInstance = 9,
    terminate = 10,
    selectProtocol = 11,
    readCommunication = 12,
    completeName = 13,
    readDatabase = 14,
    readInstance = 15,
    readRouter = 16,
    parseRoute = 17,
    handleStatus = 18,
    parseComponent = 19,
    countComponents = 20,
    buildName = 21,
    parseTcpip = 22,
    parseAppc = 23,
    searchAttribute = 24,
    readEntry = 25,
    copyValue = 26,
};

/// What is wrong with the directory's data, when the result is dirRc::kBadData.
enum class Reason : uint8_t {
    noAuthentication = 1,
    instanceUnreachable = 2,
    notADatabase = 10,
    badNativeName = 11,
    badProtocolList = 12,
    badAuthentication = 13,
    badDatabaseAddress = 14,
    databaseUnreachable = 15,
    badLocator = 16,
    notAnInstance = 20,
    badInstanceAddress = 22,
    notARouter = 30,
    noRoutes = 31,
    malformedRoute = 32,
    noMatchingRoute = 33,
    badGatewayFlag = 34,
    badGatewayName = 35,
    badRouteTarget = 36,
    badRouteProtocol = 37,
};

/// One of the driver's functions, between its entry and exit records.
class Trace : public TraceScope {
public:
    explicit Trace(Traced traced)
        : TraceScope({Component::directory, static_cast<uint8_t>(traced)}, interface) {}

    /// Writes an error record that holds `rc`, or a text, and gives `rc` as the result.
    int failed(uint8_t probe, int rc);
    int failed(uint8_t probe, std::string_view text, int rc);

    /// Writes an error record and the condition record, and gives dirRc::kBadData.
    int badData(uint8_t probe, Reason reason, sqleds_cond* cond);

    /// Describes a failed DCE call in the condition record and in a first-failure record, and gives
    /// dirRc::kCallFailed.
    int logFailedCall(uint8_t probe, std::string_view call, int32_t code, sqleds_cond* cond);

    /// Writes the first-failure record of an entry that could not be read.
    void logUnreadEntry(uint8_t probe, std::string_view name) const;
};

void fillCondition(sqleds_cond* cond, std::initializer_list<std::string_view> tokens);

/// Describes a failed DCE call in the condition record and gives dirRc::kCallFailed.
int callFailed(std::string_view call, int32_t code, sqleds_cond* cond);

/// Reports the problem that an XDS call's status holds, deletes the status, and gives
/// dirRc::kCallFailed.
int dcehandledserror(std::string_view call, DS_status status, sqleds_cond* cond);
