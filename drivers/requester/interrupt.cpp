// The interrupt of a running request, which a child process carries to the server.
#include <unistd.h>

#include "requester/connection.h"
#include "vek/process.h"

namespace {

// The 15 bytes are 2 for the length, 9 for the eye catcher with one byte to spare behind its text,
// and 4 for the correlator. Padding between them would shift what the server reads.
struct sqlcp_interrupt_msg {
    be16 length;
    char eyeCatcher[kRequestEyeCatcher.size() + 1];
    uint8_t correlator[4];
};
static_assert(sizeof(sqlcp_interrupt_msg) == 15);

/// Ends the child without the exit routine, which is the parent's.
constexpr int kExitAtOnce = -1;

}  // namespace

int sqlcpint_child(sqlcacb& connection) {
    Routine routine(RoutineId::interruptChild);
    // A server at the base level is sent nothing, and this counts as success.
    if (connection.serverLevel <= sqlcacb::kBaseLevel) return 0;

    sqlcp_interrupt_msg message{.length = sizeof message};
    copyText(message.eyeCatcher, kRequestEyeCatcher);
    memcpy(message.correlator, connection.correlator, sizeof message.correlator);
    uint32_t sent = 0;
    sqlcc_cond cond{};
    int16_t result =
        sqlccintrr(connection.handle, &message, sizeof message, ServerKind::version2, &sent, &cond);
    // A failed send shows in the trace alone; the return value stays 0.
    if (result != commRc::kOk) routine.commError(8, result);
    return 0;
}

sqlcp_retflags sqlcpint(sqleacb& environment) {
    Routine routine(RoutineId::interrupt, Routine::interface);
    sqlcacb& connection = *environment.connection;
    // In these two states no child is started, and the status tells the caller which one it was.
    if (connection.interruptState == 1) {
        routine.error(2);
        return routine.add(retflag::kInterruptState1);
    }
    if (connection.interruptState == 2) {
        routine.error(3);
        return routine.add(retflag::kInterruptState2);
    }

    pid_t child = fork();
    if (child < 0) {
        routine.error(6, child);
        return routine.add(retflag::kEnded);
    }
    if (child == 0) {
        sqlcpint_child(connection);
        // Without this exit the child would run on into the parent's wait below.
        sqloexit(kExitAtOnce, 0);
    }
    sqlo_result_codes codes{};
    // A failure of the wait itself ends the request; what the child's codes say is not looked at.
    if (int failure = sqlowchd(child, &codes)) {
        routine.error(7, failure);
        routine.add(retflag::kEnded);
    }
    return routine.status();
}
