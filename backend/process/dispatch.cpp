// The dispatch table: the one place where the process reaches the handlers above it.
#include "backend/process/dispatch.h"

#include "backend/process/conversation_commands.h"
#include "backend/process/replies.h"
#include "backend/process/trace.h"
#include "backend/sql/commands.h"

constexpr Handler clp_bp_exe[kRequestCodes] = {
    refuseCommand,              // 0 attach to an instance
    refuseCommand,              // 1 back up a database
    refuseCommand,              // 2 bind a package
    clpbp_exe_sqlisl,           // 3 change the isolation level
    clpbp_exe_sqlclose,         // 4 close a cursor
    clpbp_exe_sqlcommit,        // 5 commit
    clpbp_exe_sqlconnect,       // 6 connect (all variants)
    refuseCommand,              // 7 create a database
    clpbp_exe_sqlcurupdel,      // 8 positioned update or delete
    clpbp_exe_sqldeclare,       // 9 declare a cursor
    refuseCommand,              // 10 deregister
    clpbp_exe_sqldescribe,      // 11 describe a statement
    refuseCommand,              // 12 detach from an instance
    clpbp_exe_sqldisconnect,    // 13 disconnect
    refuseCommand,              // 14 drop a database
    refuseCommand,              // 15 export
    clpbp_exe_sqlfetch,         // 16 fetch from a cursor
    refuseCommand,              // 17 force applications
    clpbp_exe_freebpblk,        // 18 release kept extra blocks
    refuseCommand,              // 19 get authorizations
    clpbp_exe_sqlconnectstate,  // 20 query the connection state
    refuseCommand,              // 21 get database configuration
    refuseCommand,              // 22 get database manager configuration
    refuseCommand,              // 23 get instance
    refuseCommand,              // 24 get monitor switches
    refuseCommand,              // 25 get snapshot
    refuseCommand,              // 26 import
    refuseCommand,              // 27 call a stored procedure
    refuseCommand,              // 28 list applications
    refuseCommand,              // 29 list history
    refuseCommand,              // 30 list NVX applications
    refuseCommand,              // 31 NVX indoubt transactions
    refuseCommand,              // 32 indoubt transactions
    clpbp_exe_sqllist,          // 33 list tables or packages
    refuseCommand,              // 34 list tablespaces
    refuseCommand,              // 35 list tablespace containers
    refuseCommand,              // 36 load
    refuseCommand,              // 37 load query
    refuseCommand,              // 38 migrate a database
    clpbp_exe_sqlopen,          // 39 open a cursor
    refuseCommand,              // 40 precompile
    refuseCommand,              // 41 prune history
    refuseCommand,              // 42 query client
    refuseCommand,              // 43 quiesce tablespaces for a table
    refuseCommand,              // 44 rebind
    refuseCommand,              // 45 register
    clpbp_exe_sqlrelease,       // 46 release a connection
    refuseCommand,              // 47 reorganize a table
    refuseCommand,              // 48 REORGCHK
    refuseCommand,              // 49 reset database configuration
    refuseCommand,              // 50 reset database manager configuration
    refuseCommand,              // 51 reset monitor
    refuseCommand,              // 52 restart a database
    refuseCommand,              // 53 restore a database
    clpbp_exe_sqlrollback,      // 54 roll back
    refuseCommand,              // 55 roll forward
    refuseCommand,              // 56 run statistics
    clpbp_exe_sqlselect,        // 57 SELECT with all rows printed
    refuseCommand,              // 58 set client
    clpbp_exe_sqlsetconnect,    // 59 set connection
    refuseCommand,              // 60 set tablespace containers
    clpbp_exe_sqlstmt,          // 61 any other SQL statement (execute immediate)
    clpbp_exe_sqlestrd,         // 62 start database manager
    clpbp_exe_sqlestpd,         // 63 stop database manager
    clpbp_exe_terminate,        // 64 terminate the back end
    clpbp_exe_updcmdopt,        // 65 update command options
    refuseCommand,              // 66 update database configuration
    refuseCommand,              // 67 update database manager configuration
    refuseCommand,              // 68 update history
    refuseCommand,              // 69 update monitor switches
    refuseCommand,              // 70 activate a database
    refuseCommand,              // 71 deactivate a database
};

int dispatchCommand() {
    constexpr uint8_t kRequestProbe = 2;
    constexpr uint8_t kOutcomeProbe = 4;

    TraceScope trace(tracePoint(179));
    int32_t code = clpbGlob.cmdcb.reqcode;
    trace.data(kRequestProbe, code);
    int result = static_cast<uint32_t>(code) < kRequestCodes ? clp_bp_exe[code]() : refuseCommand();
    trace.data(kOutcomeProbe, bytesOf(commandSqlca()));
    return trace.result(result);
}
