// The driver's entry, which opens the directory session, and terminate, which closes it.
#include <cstdlib>

#include "common/scope_guard.h"
#include "identifiers.h"
#include "names.h"
#include "session.h"
#include "vek/memory.h"

namespace {

/// Releases as much of the session as the entry built.
int sqledsdceterm(sqleds_context_handle* context, sqleds_cond* cond) {
    // Undoes the entry's steps in reverse. A failed step is traced and the rest still run, so one
    // error does not keep the remaining resources.
    Operation trace(Traced::terminate);
    sqleds_dce_session* session = context->session;
    if (session == nullptr) return dirRc::kOk;
    // Detached first, so a second terminate finds null and returns kOk.
    context->session = nullptr;

    int rc = dirRc::kOk;
    if (session->binding != nullptr) {
        if (DS_status status = ds_unbind(session->binding)) {
            trace.error(5, "ds_unbind failed");
            rc = dcehandledserror("ds_unbind", status, cond);
        }
        // Unbinding ends the session but leaves its object, which is deleted separately if it is a
        // private one. A failure here is traced without changing the result.
        if (session->binding->type == OM_PRIVATE_OBJECT &&
            om_delete(session->binding) != OM_SUCCESS) {
            trace.error(7, "om_delete(session) failed");
        }
    }
    if (session->workspace != nullptr) {
        // The workspace goes last of the service's resources, since the session object belongs to
        // it.
        if (DS_status status = ds_shutdown(session->workspace)) {
            trace.error(10, "ds_shutdown failed");
            rc = dcehandledserror("ds_shutdown", status, cond);
        }
    }
    if (int failure = sqlofmblk(nullptr, session)) {
        trace.error(15, failure);
        // A directory failure found earlier takes precedence over this one.
        if (rc == dirRc::kOk) rc = dirRc::kNoMemory;
    }
    return trace.result(rc);
}

int bindSession(Trace& trace, sqleds_dce_session& session, sqleds_cond* cond) {
    // Each resource is stored in the session once it exists, so that terminate can undo a start
    // that stopped halfway.
    session.workspace = ds_initialize();
    if (session.workspace == nullptr) {
        return trace.failed(10, "ds_initialize failed", callFailed("ds_initialize", 0, cond));
    }
    // The empty last element ends the list of features.
    DS_feature features[] = {{kDirectoryPackages[0], true}, {kDirectoryPackages[1], true}, {}};
    if (DS_status status = ds_version(features, session.workspace)) {
        trace.error(15, "ds_version failed");
        return trace.result(dcehandledserror("ds_version", status, cond));
    }
    OM_object binding = nullptr;
    if (DS_status status = ds_bind(DS_DEFAULT_SESSION, session.workspace, &binding)) {
        trace.error(20, "ds_bind failed");
        return trace.result(dcehandledserror("ds_bind", status, cond));
    }
    // Set only after ds_bind has succeeded; terminate takes a null binding to mean there is
    // nothing to unbind.
    session.binding = binding;
    return dirRc::kOk;
}

int learnCellName(Trace& trace, sqleds_dce_session& session, sqleds_cond* cond) {
    // The call may start a child process, which the application's handler must not see end.
    sqlo_handler previous = SIG_DFL;
    if (sqlohsig(SIGCHLD, SIG_IGN, &previous) != 0) {
        return trace.failed(22, "Disable signal failed", dirRc::kSetUpFailed);
    }
    char* name = nullptr;
    uint32_t status = 0;
    dce_cf_get_cell_name(&name, &status);
    // Covers every return below, including those where no name was given, as free accepts null.
    ScopeGuard freeName([&] { free(name); });
    // The handler is restored before the outcome of the call is examined. Otherwise a failed
    // lookup would return with SIGCHLD still ignored.
    if (sqlohsig(SIGCHLD, previous, nullptr) != 0) {
        return trace.failed(23, "Enable signal failed", dirRc::kSetUpFailed);
    }

    if (status != 0) {
        return trace.failed(25, "dce_cf_get_cell_name failed",
                            callFailed("dce_cf_get_cell_name", status, cond));
    }
    if (!copyText(session.cellName, name)) {
        return trace.failed(30, "cell name too long", dirRc::kSetUpFailed);
    }
    return dirRc::kOk;
}

}  // namespace

int sqledsdceinit(sqleds_context_handle* context, sqleds_cond* cond) {
    Operation trace(Traced::init);
    // Filled in before anything can fail. The entry itself releases nothing on failure; the
    // terminate function placed here does.
    context->ops = {sqledsdcereaddb, sqledsdcereaddbmsi, sqledsdceterm};
    context->session = nullptr;

    sqleds_dce_session* session = nullptr;
    if (int failure = sqloAllocate(nullptr, sizeof *session, 0, session)) {
        trace.error(5, failure);
        return trace.result(dirRc::kNoMemory);
    }
    *session = {};
    // Attached already cleared and before binding starts, so terminate finds null in whatever was
    // not reached.
    context->session = session;
    if (int rc = bindSession(trace, *session, cond)) return rc;
    if (int rc = learnCellName(trace, *session, cond)) return rc;

    // A nonzero answer means failure. Each of the three names has its own result, which shows the
    // caller which one was unusable.
    if (dcecompletename(context, context->defaultPath)) {
        return trace.failed(35, dirRc::kBadDefaultPath);
    }
    if (dcecompletename(context, context->instanceName)) return trace.failed(40, dirRc::kBadName);
    if (dcecompletename(context, context->routerName)) {
        return trace.failed(45, dirRc::kBadRouterName);
    }
    return dirRc::kOk;
}
