// The three ways in which a connection's communication ends: stop, reset and disconnect. The
// connection block and its pool stay, for the client library to release.
#include "requester/connection.h"
#include "requester/cursor_blocks.h"
#include "requester/error_mapping.h"
#include "vek/sqlcodes.h"

namespace {

constexpr uint8_t kNoProbe = 0;

struct Ending {
    sqlcacb& connection;
    sqlca& ca;
    Routine& routine;
    std::string_view module;
    sqlcc_cond cond{};
};

/// Takes note of a step's result. No failure keeps the later steps from running.
void check(Ending& ending, int16_t result, uint8_t probe, bool report = true) {
    if (result == commRc::kOk) return;
    if (probe != kNoProbe) ending.routine.commError(probe, result);
    if (!report) return;
    reportCommFailure(ending.ca, ending.module, result, ending.connection, ending.cond);
    ending.routine.add(retflag::kSqlcaSet);
}

/// Gives back the I/O buffer and the cursors' buffers, which only the handle can do.
int16_t releaseBuffers(Ending& ending) {
    sqlcacb& connection = ending.connection;
    if (connection.cursors != nullptr) {
        sqlca unreported{};
        sqlcpdac(connection, false, true, unreported);
    }
    if (connection.ioBuffer == nullptr) return commRc::kOk;
    int16_t result = sqlccfreebuffer(connection.handle, connection.ioBuffer, &ending.cond);
    if (result == commRc::kOk) connection.ioBuffer = nullptr;
    return result;
}

int16_t releaseHandle(Ending& ending) {
    sqlcc_comhandle* handle = ending.connection.handle;
    ending.connection.handle = nullptr;
    return sqlccterm(handle, &ending.cond);
}

}  // namespace

sqlcp_retflags sqlcpstp(sqleacb& environment, sqlca& ca) {
    Routine routine(RoutineId::stop, Routine::interface);
    routine.add(retflag::kEnded);
    sqlcacb* connection = environment.connection;
    if (connection == nullptr || connection->started != 1) return routine.status();
    connection->started = 0;
    if (connection->handle == nullptr) return routine.status();

    Ending ending{*connection, ca, routine, tag::kStop};
    if (ca.sqlcode != sqlcode::kConnectionLost) {
        check(ending, sqlccdisc(connection->handle, sqlcc_disc_type::normal, &ending.cond), 1);
    }
    check(ending, releaseBuffers(ending), 6, ca.sqlcode == 0);
    check(ending, releaseHandle(ending), 2);
    return routine.status();
}

void resetConnection(sqlcacb& connection, sqlca& ca, Routine& entry) {
    Ending ending{connection, ca, entry, tag::kEntry};
    check(ending, sqlccreset(connection.handle, &ending.cond), 5);
    check(ending, releaseBuffers(ending), kNoProbe);
    check(ending, releaseHandle(ending), 7);
}

void abortConnection(sqlcacb& connection, sqlca& ca, Routine& entry) {
    Ending ending{connection, ca, entry, tag::kEntry};
    check(ending, sqlccdisc(connection.handle, sqlcc_disc_type::abend, &ending.cond), kNoProbe);
    check(ending, releaseBuffers(ending), kNoProbe);
    check(ending, releaseHandle(ending), kNoProbe);
}
