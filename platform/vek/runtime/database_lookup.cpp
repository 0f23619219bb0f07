// Finds a database's server through the directory driver. The database DEMO is the directory
// object /.:/vek/DEMO.
#include <algorithm>
#include <cctype>

#include "runtime/connection.h"
#include "system/drivers.h"
#include "vek/directory.h"
#include "vek/statements.h"

namespace {

constexpr const char* kDriver = "libvdce.so";
constexpr std::string_view kDefaultPath = "/.:/vek/";

/// The tokens of a directory call that failed.
constexpr size_t kCallToken = 2;
constexpr size_t kProblemToken = 3;
constexpr std::string_view kNoSuchObject = "1";

bool isDatabaseName(std::string_view name) {
    return !name.empty() && name.size() < kDatabaseNameSize &&
           std::all_of(name.begin(), name.end(), [](uint8_t c) { return isalnum(c) || c == '_'; });
}

sqlca lookupFailure(const std::string& alias, int result, const sqleds_cond& cond) {
    if (result == dirRc::kSecurityMismatch) return makeOutcome(result, {conditionToken(cond, 0)});
    bool callFailed = result == dirRc::kCallFailed;
    std::string_view call = callFailed ? conditionToken(cond, kCallToken) : "reason";
    std::string_view problem = conditionToken(cond, callFailed ? kProblemToken : 0);
    if (call.starts_with("ds_read") && problem == kNoSuchObject) {
        return makeOutcome(sqlcode::kUnknownDatabase, {alias});
    }
    return makeOutcome(sqlcode::kDirectoryFailure, {alias, std::to_string(result), call, problem});
}

sqlca lookUp(Connection& connection) {
    const std::string& alias = connection.alias;
    if (!isDatabaseName(alias)) return makeOutcome(sqlcode::kUnknownDatabase, {alias});
    auto* openDirectory = findDriverEntry<decltype(sqledsdceinit)>(kDriver, "sqledsdceinit");
    if (!openDirectory) return makeOutcome(sqlcode::kDriverMissing, {kDriver});

    sqleds_context_handle context{.preferences = {DirProtocol::appc, DirProtocol::none}};
    copyText(context.defaultPath, kDefaultPath);
    copyText(context.instanceName, "this-client");
    copyText(context.routerName, "router");
    sqledscb found{};
    sqlebwa work{.result = &found};
    padText(work.databaseName, alias);

    sqleds_cond cond{};
    int result = openDirectory(&context, &cond);
    if (result == dirRc::kOk) result = context.ops.readDatabase(&context, &work, &cond);
    sqleds_cond ignored{};
    context.ops.terminate(&context, &ignored);

    if (result != dirRc::kOk) return lookupFailure(alias, result, cond);
    if (found.isLocal || found.routed || work.node.protocol != NodeProtocol::appc) {
        return makeOutcome(sqlcode::kNotAvailable, {"A connection other than directly over APPC"});
    }
    connection.node = work.node;
    connection.name = trimRight(fieldText(work.targetName));
    return makeOutcome(0);
}

}  // namespace

sqlcp_retflags sqlerqsu(sqlj_acb* application, sqljra* request, const sqlenecb** node,
                        int /*mode*/) {
    auto& connection = static_cast<Connection&>(*application);
    outcomeOf(*request) = lookUp(connection);
    if (outcomeOf(*request).sqlcode < 0) return retflag::kHardFailure;
    setArea(*request, area::kDatabase, asBytes(connection.name));
    *node = &connection.node;
    return 0;
}
