// Memory for requests and cursors, which comes from the application's pool.
#pragma once

#include "requester/error_mapping.h"
#include "requester/routine.h"

/// Whose pool it is, and where a failure is reported.
struct PoolCall {
    const sqlcacb& connection;
    sqlca& ca;
    Routine& routine;
    std::string_view module;
    uint8_t probe;
};

template <typename T>
bool allocate(T*& block, size_t size, const PoolCall& call) {
    int failure = sqloAllocate(call.connection.callerPool, size, 0, block);
    if (failure == 0) return true;
    sqlcpsca(call.ca, call.module, sqlcode::kNoRequestMemory);
    call.routine.error(call.probe, failure);
    call.routine.add(retflag::kSqlcaSet);
    return false;
}

/// Releases a block, if there is one. A failure ends the request.
inline bool release(void* block, const PoolCall& call) {
    int failure = block != nullptr ? sqlofmblk(call.connection.callerPool, block) : 0;
    if (failure == 0) return true;
    call.routine.error(call.probe, failure);
    call.routine.add(reportServiceFailure(call.ca, call.module, failure));
    return false;
}
