#include "watched_dce.h"

#include <dlfcn.h>
#include <signal.h>

#include "dce/xds.h"
#include "support/files.h"
#include "support/process.h"

Watcher watcher;

namespace {

constexpr uint32_t kFailureCode = 77;

/// A function of the driver's library or of one that it needs.
void* inDriver(const char* name) {
    static void* library = dlopen(buildPath("lib/libvdce.so").c_str(), RTLD_NOW);
    if (!library) require(false, dlerror());
    return dlsym(library, name);
}
#define REAL(function) (reinterpret_cast<decltype(function)*>(inDriver(#function)))

bool failsNow(const char* call) {
    bool fails = --watcher.failing[call] == 0;
    watcher.hasFailed |= fails;
    return fails;
}

template <typename Handle>
Handle counted(Handle handle) {
    watcher.held += handle != nullptr;
    return handle;
}

DS_status refusal() { return counted(REAL(ds_unbind)(nullptr)); }

}  // namespace

int initDirectory(sqleds_context_handle* context, sqleds_cond* cond) {
    return REAL(sqledsdceinit)(context, cond);
}

OM_workspace ds_initialize() {
    return failsNow(__func__) ? nullptr : counted(REAL(ds_initialize)());
}

DS_status ds_version(const DS_feature* features, OM_workspace workspace) {
    return failsNow(__func__) ? refusal() : counted(REAL(ds_version)(features, workspace));
}

DS_status ds_shutdown(OM_workspace workspace) {
    --watcher.held;
    DS_status status = counted(REAL(ds_shutdown)(workspace));
    return failsNow(__func__) ? refusal() : status;
}

DS_status ds_bind(OM_object model, OM_workspace workspace, OM_object* session) {
    if (failsNow(__func__)) return refusal();
    ++watcher.held;  // the session or a status
    return REAL(ds_bind)(model, workspace, session);
}

DS_status ds_unbind(OM_object session) {
    return failsNow(__func__) ? refusal() : counted(REAL(ds_unbind)(session));
}

DS_status ds_read(OM_object session, OM_object context, OM_object name, OM_object selection,
                  OM_object* result, int32_t* invokeId) {
    if (failsNow(__func__)) return refusal();
    ++watcher.held;  // the result or a status
    return REAL(ds_read)(session, context, name, selection, result, invokeId);
}

OM_return_code om_get(OM_object original, uint32_t exclusions, const OM_type* types, uint32_t first,
                      uint32_t limit, OM_object* copy, uint32_t* total) {
    if (failsNow(__func__)) return kFailureCode;
    if (types[0] == DS_ATTRIBUTE_VALUES && --watcher.emptyAttribute == 0) {
        exclusions |= OM_EXCLUDE_ALL_BUT_THESE_VALUES;
        limit = first;
    }
    OM_return_code rc = REAL(om_get)(original, exclusions, types, first, limit, copy, total);
    counted(*copy);
    return rc;
}

OM_return_code om_delete(OM_object object) {
    OM_return_code rc = REAL(om_delete)(object);
    watcher.held -= rc == OM_SUCCESS;
    return rc;
}

void dce_cf_get_cell_name(char** name, uint32_t* status) {
    struct sigaction action;
    sigaction(SIGCHLD, nullptr, &action);
    watcher.childSignalWasIgnored = action.sa_handler == SIG_IGN;
    *status = kFailureCode;
    if (!failsNow(__func__)) REAL(dce_cf_get_cell_name)(name, status);
}
