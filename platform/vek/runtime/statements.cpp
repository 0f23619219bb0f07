// The statement calls. Each statement becomes one request to the server; no SQL is looked at here.
// A CONNECT without credentials takes them from VEK_USER and VEK_PASSWORD.
#include "vek/statements.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "runtime/connection.h"
#include "vek/admin_statistics.h"

namespace {

constexpr size_t kAreaIds = 8;

struct Area {
    sqlda* descriptors;
    std::vector<sqla_host_variable> variables;
};

/// The statement between sqlastrt and sqlastop. The program stays for sqlabind_util.
sqla_program_id program;
sqlca* outcome;
std::string_view statementText;
Area areas[kAreaIds];

/// The packages that this library can bind.
constexpr struct {
    std::string_view package;
    std::string_view isolation;
} kPackages[] = {
    {"SQLC2ALR", "CS"}, {"SQLC3ALR", "RR"}, {"SQLC4ALR", "UR"},
    {"SQLC5ALR", "RS"}, {"SQLC6ALR", "NC"},
};

int refuse(std::string_view what) {
    *outcome = makeOutcome(sqlcode::kNotAvailable, {what});
    return outcome->sqlcode;
}

bool isAreaId(int id) { return id >= 0 && static_cast<size_t>(id) < kAreaIds; }

void setDescriptors(sqljra& request, size_t index, sqlda* descriptors) {
    if (!descriptors) return;
    request.areas[index] = {kSqldaImageHeader + descriptors->sqln * kSqlvarImageSize,
                            areaKind::kSqlda, descriptors};
}

struct SectionCall {
    uint16_t type;
    be16 section = 0;
    std::string_view text;
    sqlda* input = nullptr;
    sqlda* output = nullptr;
};

int send(const SectionCall& call, sqlca* ca) {
    RequestOptions options{};
    sqljra request = makeRequest(requestClass::kStatement, call.type, ca);
    setArea(request, area::kOptions, bytesOf(options).first(offsetof(RequestOptions, mode)));
    setArea(request, area::kText, asBytes(call.text));
    setArea(request, area::kCreator, bytesOf(program.creator));
    setArea(request, area::kSection, bytesOf(call.section));
    setArea(request, area::kPackage, bytesOf(program.package));
    setArea(request, area::kToken, bytesOf(program.token));
    setDescriptors(request, area::kInput, call.input);
    setDescriptors(request, area::kOutput, call.output);
    sendRequest(request);
    return ca->sqlcode;
}

/// Sends a request that may start or end a transaction's changes.
int sendChange(const SectionCall& call, sqlca* ca) {
    send(call, ca);
    Connection* connection = currentConnection();
    bool serverAnswered = fieldText(ca->sqlerrp) == kProductSignature;
    if (!connection || !serverAnswered) return ca->sqlcode;
    connection->uncommitted = ca->sqlerrd[kUncommittedWord] != 0;
    if (call.type == statementRequest::kCommit && connection->released) disconnect();
    return ca->sqlcode;
}

std::string_view hostText(const Area& area, size_t index) {
    if (index >= area.variables.size()) return {};
    const sqla_host_variable& variable = area.variables[index];
    if (variable.sqltype != sqltype::kTerminatedString || variable.length < 0) return {};
    return trimRight(fieldText(
        {static_cast<const char*>(variable.data), static_cast<size_t>(variable.length.get())}));
}

std::string_view environmentText(const char* name) {
    const char* value = getenv(name);
    return value ? value : "";
}

sqlca connect(ConnectCode code, const Area& input) {
    const Connection* connection = currentConnection();
    switch (code) {
        case ConnectCode::query:
            return connection ? connection->description : makeOutcome(sqlcode::kNotConnected);
        case ConnectCode::reset: return disconnect();
        case ConnectCode::database:
            return connectTo(hostText(input, 0), environmentText("VEK_USER"),
                             environmentText("VEK_PASSWORD"));
        case ConnectCode::databaseWithUser:
            return connectTo(hostText(input, 0), hostText(input, 1), hostText(input, 2));
        default: return makeOutcome(sqlcode::kNotAvailable, {"This form of CONNECT"});
    }
}

sqlca manageConnection(ConnectionCode code, const Area& input) {
    using enum ConnectionCode;
    Connection* connection = currentConnection();
    bool named = code == disconnectOne || code == releaseOne || code == setConnection;
    if (!connection) {
        return makeOutcome(code == disconnectAll || code == releaseAll ? 0
                                                                       : sqlcode::kNotConnected);
    }
    if (named && !equalsIgnoringCase(hostText(input, 0), connection->alias)) {
        return makeOutcome(sqlcode::kNotConnectedThere, {hostText(input, 0)});
    }
    switch (code) {
        case disconnectOne:
        case disconnectCurrent:
        case disconnectAll: return disconnect();
        case releaseOne:
        case releaseCurrent:
        case releaseAll: connection->released = true; return makeOutcome(0);
        case setConnection: return connection->description;
    }
    return makeOutcome(sqlcode::kNotAvailable, {"This connection statement"});
}

}  // namespace

int sqlastrt(const sqla_program_id* id, sqla_rtinfo* /*info*/, sqlca* ca) {
    static const sqlca kSuccess = makeOutcome(0);
    program = *id;
    outcome = ca;
    *outcome = kSuccess;
    statementText = {};
    return 0;
}

int sqlausda(int id, sqlda* area, void* /*reserved*/) {
    if (id == 0 || !isAreaId(id)) return refuse("This area id");
    areas[id].descriptors = area;
    return 0;
}

int sqlaaloc(int id, int count, int /*statementId*/, void* /*reserved*/) {
    if (id == 0 || !isAreaId(id) || count < 0) return refuse("This area id");
    areas[id] = {nullptr, std::vector<sqla_host_variable>(count)};
    return 0;
}

int sqlasetd(int id, int first, int count, const sqla_host_variable* variables,
             void* /*reserved*/) {
    if (!isAreaId(id) || first < 0 || count < 0 ||
        static_cast<size_t>(first) + count > areas[id].variables.size()) {
        return refuse("This host variable");
    }
    std::copy_n(variables, count, areas[id].variables.begin() + first);
    return 0;
}

int sqlastls(uint32_t length, const char* text, void* /*reserved*/) {
    statementText = length != 0 ? std::string_view(text, length) : text;
    return 0;
}

int sqlacall(CallType type, uint16_t section, int input, int output, void* /*reserved*/) {
    using namespace statementRequest;
    if (!isAreaId(input) || !isAreaId(output)) refuse("This area id");
    if (outcome->sqlcode < 0) return outcome->sqlcode;
    auto call = [&](uint16_t request) {
        return SectionCall{request, section, statementText, areas[input].descriptors,
                           areas[output].descriptors};
    };
    switch (type) {
        case CallType::fetch: return send(call(kFetch), outcome);
        case CallType::prepare: return send(call(kPrepare), outcome);
        case CallType::describe: return send(call(kDescribe), outcome);
        case CallType::open: return send(call(kOpen), outcome);
        case CallType::close:
        case CallType::closeSecondForm: return send(call(kClose), outcome);
        case CallType::executeImmediate: return sendChange(call(kExecute), outcome);
        case CallType::commit: return sendChange(call(kCommit), outcome);
        case CallType::rollback: return sendChange(call(kRollback), outcome);
        case CallType::connect:
            *outcome = connect(ConnectCode{section}, areas[input]);
            return outcome->sqlcode;
        case CallType::connection:
            *outcome = manageConnection(ConnectionCode{section}, areas[input]);
            return outcome->sqlcode;
    }
    return refuse("This statement call");
}

int sqlastop(void* /*reserved*/) {
    outcome = nullptr;
    return 0;
}

// The package to bind is that of the statement which has just missed it.
int sqlabind_util(sqlca* ca) {
    for (const auto& known : kPackages) {
        if (known.package != fieldText(program.package)) continue;
        *ca = makeOutcome(0);
        return send({statementRequest::kBind, 0, known.isolation}, ca);
    }
    *ca = makeOutcome(sqlcode::kNotAvailable, {"Binding this package"});
    return ca->sqlcode;
}

int sqlustat_api(const char* table, uint16_t nameCount, const be32* /*names*/, uint8_t option,
                 uint8_t /*shareLevel*/, sqlca* ca) {
    if (option != statistics::kBasic || nameCount != 0) {
        *ca = makeOutcome(sqlcode::kNotAvailable, {"RUNSTATS with details or a list of names"});
        return ca->sqlcode;
    }
    *ca = makeOutcome(0);
    return sendChange({statementRequest::kGatherStatistics, 0, table}, ca);
}
