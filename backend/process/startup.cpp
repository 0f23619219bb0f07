// The steps of the start-up, each with the trace of its failure.
#include "backend/process/startup.h"

#include <cstdlib>

#include "backend/process/signals.h"
#include "backend/process/state.h"
#include "backend/process/trace.h"
#include "backend/sql/cursor_table.h"
#include "backend/sql/statements.h"
#include "common/text.h"

namespace {

// Brings the process from its arguments to a state in which it can serve, with everything kept in
// clpbGlob. clp_bp_init runs the steps in a fixed order: defaults, process ids, signals ignored,
// exit routine, queues, and handlers last. A step that fails is traced through fail() and ends the
// start-up with 1.
constexpr TracePoint kStartTrace = tracePoint(36);
constexpr SystemError kCannotInstallSignals{"BPSYSERR: Cannot install signals", 2, 3};
constexpr SystemError kCannotCreateQueues{"BPSYSERR: IQ & RQ could not be created", 4, 5};
constexpr SystemError kCannotInstallExitList{"BPSYSERR: Cannot install exitlist", 6, 7};
constexpr SystemError kCannotIgnoreSignals{"BPSYSERR: Cannot ignore signals", 8, 9};
constexpr SystemError kCannotGetPid{"BPSYSERR: sqlogpid fail", 10, 11};

constexpr TracePoint kQueuesTrace = tracePoint(40);
constexpr SystemError kCannotCreateInput{"BPSYSERR: Cannot create IQ", 2, 3};
constexpr SystemError kCannotCreateRequest{"BPSYSERR: Cannot create RQ", 4, 5};

// The caller gets 1 whatever `result` was; the real code survives only in the trace. A failing
// sqlogpid, for example, leaves its text at probe 10 and its code at probe 11.
int fail(TraceScope& trace, const SystemError& error, int result) {
    traceFailure(trace, error, result);
    return trace.result(1);
}

void assumeOwnServer() {
    clpbGlob.srvtype_default = clpbGlob.srvtype_inst = clpbGlob.srvtype_db = kOwnServerType;
    copyText(clpbGlob.srv_signature, kOwnSignature);
}

// With "4711" as `pid` the names become CLPRQ4711 and CLPIQ4711. A name that does not fit is
// refused before any queue is created.
int createQueue(sqlo_que_desc& queue, std::span<char> name, const char* prefix, const char* pid) {
    constexpr int kCreate = 1;
    if (!TextWriter(name).append(prefix).append(pid).ok()) return sqlo::kBadArgument;
    return sqloique(&queue, name.data(), kCreate);
}

}  // namespace

void clp_fpbp_init() {
    clpbGlob.isolation = kCursorStability;
    clp_reset_cursors(kAllCursors, true);

    sqlo_country_code ownCountry{};
    // Starts with a point, so that decimal_point is defined even if the call below leaves the
    // record untouched.
    sqlo_country_info country{.decimalPoint = '.'};
    size_t length = 0;
    sqlogetctryinfo(sizeof country, &ownCountry, &country, &length);
    clpbGlob.decimal_point = country.decimalPoint;
    sqlogetcpcc(&clpbGlob.locale);

    assumeOwnServer();
}

int clp_create_queues(char** argv) {
    TraceScope trace(kQueuesTrace);
    if (int rc = createQueue(clpbGlob.requestQueue, clpbGlob.requestQueueName, "CLPRQ", argv[1])) {
        return fail(trace, kCannotCreateRequest, rc);
    }
    if (int rc = createQueue(clpbGlob.inputQueue, clpbGlob.inputQueueName, "CLPIQ", argv[1])) {
        return fail(trace, kCannotCreateInput, rc);
    }
    return 0;
}

int clp_bp_init(char** argv) {
    assumeOwnServer();
    sqltinit();
    TraceScope trace(kStartTrace);
    clp_fpbp_init();

    // Both argv[1] and argv[2] must be present. The first is used twice: as a number here and as
    // text in the queue names.
    clpbGlob.parentPid = atol(argv[1]);
    if (int rc = sqlogpid(&clpbGlob.self)) return fail(trace, kCannotGetPid, rc);
    clpbGlob.clp_rqmsg.cmdopt.rq_wait = atoi(argv[2]);
    clpbGlob.clp_rqmsg.header.length = kLengthOf<StartMessage>;
    clpbGlob.cmdcb.header.length = kLengthOf<CommandBlock>;

    if (int rc = ignoreSignals()) return fail(trace, kCannotIgnoreSignals, rc);
    // Registered before the queues exist, so that an exit at any later moment runs the routine
    // that removes them.
    if (int rc = sqloexitlist(sqlo::kRegisterRoutine, clp_bp_exitlist)) {
        return fail(trace, kCannotInstallExitList, rc);
    }
    if (int rc = clp_create_queues(argv)) return fail(trace, kCannotCreateQueues, rc);
    // Until here signals are ignored, and so lost rather than deferred. The handlers may run
    // clp_bp_exitlist, which works on the queues, so they come after them.
    if (int rc = handleSignals()) {
        sqlodque(&clpbGlob.requestQueue);
        sqlodque(&clpbGlob.inputQueue);
        return fail(trace, kCannotInstallSignals, rc);
    }
    return 0;
}
