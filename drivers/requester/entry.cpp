// The driver's one entry, through which the client library sends every remote request. The driver
// has no state of its own: all of it hangs on the control blocks that it is given.
#include "requester/connection.h"
#include "requester/error_mapping.h"
#include "requester/exchange.h"

namespace {

constexpr int kFindNodeMode = 4;
constexpr uint8_t kOutcomeProbe = 200;

/// The connection, unless there is none or its communication has ended.
sqlcacb* liveConnection(const sqlj_acb& application) {
    sqlcacb* connection = application.environment->connection;
    // A control block can outlast its conversation. Without a handle it is treated like no
    // connection at all, so the callers need just a null test.
    return connection != nullptr && connection->handle != nullptr ? connection : nullptr;
}

sqlcp_retflags reportNoConnection(sqlca& ca) {
    ca.sqlcode = sqlcode::kNoConnection;
    padText(ca.sqlerrp, tag::kEntry);
    return retflag::kHardFailure;
}

// Serves both the requests of other classes and kRequest, so a missing connection is reported the
// same way for both.
sqlcp_retflags runRequest(sqlcacb* connection, sqljra& request) {
    if (connection == nullptr) return reportNoConnection(sqlcaOf(request));
    return sqlcpreq(*connection, request);
}

// Finds the node, then connects to it. The second step runs only if the first has not failed,
// since it dereferences `node`. The states below are set after both, so a failed start does not
// mark the application as started.
bool start(sqlj_acb& application, sqljra& request, Routine& routine) {
    sqleacb& environment = *application.environment;
    const sqlenecb* node = nullptr;
    if (routine.failed(sqlerqsu(&application, &request, &node, kFindNodeMode), 1) ||
        routine.failed(sqlcpstr(environment, **_sqlz_krcbp(), application, request, *node), 2)) {
        return false;
    }
    environment.secondState = 0;
    environment.connectionState = 1;
    application.started = 1;
    return true;
}

/// Returns false when the request ends early, without its outcome going to the trace.
bool runConnectionRequest(sqlj_acb& application, sqljra& request, Routine& routine) {
    sqlca& ca = sqlcaOf(request);
    sqlcacb* connection = liveConnection(application);
    switch (request.type) {
        case connectionRequest::kTerminate:
            // A server above the base level is told of the end before the conversation is closed.
            // Whatever comes of that, sqlcpstp still runs, and it is called even without a live
            // connection.
            if (connection != nullptr && connection->serverLevel > sqlcacb::kBaseLevel) {
                routine.add(sqlcpreq(*connection, request));
            }
            routine.failed(sqlcpstp(*application.environment, ca), 4);
            break;
        case connectionRequest::kInterrupt:
            if (connection == nullptr) {
                routine.add(reportNoConnection(ca));
                break;
            }
            // Any status other than 0 from sqlerqin ends the request at once: no interrupt is sent
            // and no outcome is traced.
            if (routine.add(sqlerqin(&application)) != 0) return false;
            routine.add(sqlcpint(*application.environment));
            break;
        case connectionRequest::kStart: return start(application, request, routine);
        case connectionRequest::kRequest: routine.add(runRequest(connection, request)); break;
        case connectionRequest::kReset:
            // With no connection there is nothing to reset, and the request succeeds.
            if (connection != nullptr) resetConnection(*connection, ca, routine);
            break;
        case connectionRequest::kDisconnect:
            if (connection != nullptr) abortConnection(*connection, ca, routine);
            // Added even when there was no connection to abort, so the caller learns in either
            // case that the connection is over.
            routine.add(retflag::kEnded);
            break;
        // A type not listed above changes nothing and gives status 0.
        default: break;
    }
    return true;
}

}  // namespace

// Requests of the connection class are sorted by type in runConnectionRequest; all others go
// straight to the server, without the trace of the SQLCA made below. Both pointers must be valid,
// as must the application's environment.
sqlcp_retflags sqlc_ar0(sqlj_acb* application, sqljra* request) {
    Routine routine(RoutineId::entry, Routine::interface);
    if (request->requestClass != requestClass::kConnection) {
        return routine.add(runRequest(liveConnection(*application), *request));
    }
    if (runConnectionRequest(*application, *request, routine)) {
        routine.record(kTraceSqlca, kOutcomeProbe, bytesOf(sqlcaOf(*request)));
    }
    return routine.status();
}
