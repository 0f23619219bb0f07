// What every routine of the driver has: a number in the trace and a status word that it builds up.
#pragma once

#include "vek/request.h"
#include "vek/trace.h"

enum class RoutineId : uint8_t {
    entry = 3,
    start = 4,
    request = 9,
    compoundLengths = 11,
    sendDescriptors = 12,
    sendCompound = 13,
    receiveCompound = 14,
    send = 17,
    receive = 18,
    getData = 19,
    createCursor = 20,
    releaseCursor = 21,
    releaseCursors = 22,
    readBytes = 23,
    writeBytes = 24,
    stop = 28,
    interrupt = 31,
    interruptChild = 32,
};

inline bool hasEnded(sqlcp_retflags status) { return (status & retflag::kEnded) != 0; }

/// One run of a routine. Its exit record carries the status collected until then.
class Routine : public TraceScope {
public:
    explicit Routine(RoutineId id, Hooks hooks = internal)
        : TraceScope({Component::requester, static_cast<uint8_t>(id)}, hooks) {}

    sqlcp_retflags status() const { return status_; }

    /// Adds bits to the status and returns all of it.
    sqlcp_retflags add(sqlcp_retflags bits) { return result(status_ |= bits); }

    /// Adds the status of a step. When that ended the request, it writes an error record.
    bool failed(sqlcp_retflags step, uint8_t probe) {
        add(step);
        if (hasEnded(step)) error(probe, bytesOf(be16(step)));
        return hasEnded(step);
    }

    /// The error record of a failed call of the communication layer.
    void commError(uint8_t probe, int16_t commResult) const {
        error(probe, bytesOf(sbe16(commResult)));
    }

private:
    sqlcp_retflags status_ = 0;
};
