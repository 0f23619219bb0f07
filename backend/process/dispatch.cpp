// The dispatch table: the one place where the process reaches the handlers above it.
#include "backend/process/dispatch.h"

#include "backend/admin/handlers.h"
#include "backend/process/conversation_commands.h"
#include "backend/process/replies.h"
#include "backend/process/trace.h"
#include "backend/reports/handlers.h"
#include "backend/sql/commands.h"

constexpr Handler clp_bp_exe[kRequestCodes] = {
    clpbp_exe_sqleatin,         // 0 attach to an instance
    clpbp_exe_sqlubkup,         // 1 back up a database
    clpbp_exe_sqlabndx,         // 2 bind a package
    clpbp_exe_sqlisl,           // 3 change the isolation level
    clpbp_exe_sqlclose,         // 4 close a cursor
    clpbp_exe_sqlcommit,        // 5 commit
    clpbp_exe_sqlconnect,       // 6 connect (all variants)
    clpbp_exe_sqlecrea,         // 7 create a database
    clpbp_exe_sqlcurupdel,      // 8 positioned update or delete
    clpbp_exe_sqldeclare,       // 9 declare a cursor
    clpbp_exe_sqledreg,         // 10 deregister
    clpbp_exe_sqldescribe,      // 11 describe a statement
    clpbp_exe_sqledtin,         // 12 detach from an instance
    clpbp_exe_sqldisconnect,    // 13 disconnect
    clpbp_exe_sqledrpd,         // 14 drop a database
    clpbp_exe_sqluexpt,         // 15 export
    clpbp_exe_sqlfetch,         // 16 fetch from a cursor
    clpbp_exe_sqlefrce,         // 17 force applications
    clpbp_exe_freebpblk,        // 18 release kept extra blocks
    clpbp_exe_sqluadau,         // 19 get authorizations
    clpbp_exe_sqlconnectstate,  // 20 query the connection state
    clpbp_exe_sqlfxdb,          // 21 get database configuration
    clpbp_exe_sqlfxsys,         // 22 get database manager configuration
    clpbp_exe_sqlegins,         // 23 get instance
    clpbp_exe_sqlgmon,          // 24 get monitor switches
    clpbp_exe_sqlmonss,         // 25 get snapshot
    clpbp_exe_sqluimpt,         // 26 import
    clpbp_exe_sqleproc,         // 27 call a stored procedure
    clpbp_exe_sqlmlstap,        // 28 list applications
    clpbp_exe_sqluhops,         // 29 list history
    clpbp_exe_sqlmonss_nvx,     // 30 list NVX applications
    clpbp_exe_sqlcspqy,         // 31 NVX indoubt transactions
    clpbp_exe_sqlxhqry,         // 32 indoubt transactions
    clpbp_exe_sqllist,          // 33 list tables or packages
    clpbp_exe_sqlbotsq,         // 34 list tablespaces
    clpbp_exe_sqlbotcq,         // 35 list tablespace containers
    clpbp_exe_sqluload,         // 36 load
    clpbp_exe_sqluqry,          // 37 load query
    clpbp_exe_sqlemgdb,         // 38 migrate a database
    clpbp_exe_sqlopen,          // 39 open a cursor
    clpbp_exe_sqlaprep,         // 40 precompile
    clpbp_exe_sqluhprn,         // 41 prune history
    clpbp_exe_sqleqryc,         // 42 query client
    clpbp_exe_sqluvqdp,         // 43 quiesce tablespaces for a table
    clpbp_exe_sqlarbnd,         // 44 rebind
    clpbp_exe_sqleregs,         // 45 register
    clpbp_exe_sqlrelease,       // 46 release a connection
    clpbp_exe_sqlureot,         // 47 reorganize a table
    clpbp_exe_sqlreorgchk,      // 48 REORGCHK
    clpbp_exe_sqlfrdb,          // 49 reset database configuration
    clpbp_exe_sqlfrsys,         // 50 reset database manager configuration
    clpbp_exe_sqlmrset,         // 51 reset monitor
    clpbp_exe_sqlerstd,         // 52 restart a database
    clpbp_exe_sqlursto,         // 53 restore a database
    clpbp_exe_sqlrollback,      // 54 roll back
    clpbp_exe_sqlurllf,         // 55 roll forward
    clpbp_exe_sqlustat,         // 56 run statistics
    clpbp_exe_sqlselect,        // 57 SELECT with all rows printed
    clpbp_exe_sqlesetc,         // 58 set client
    clpbp_exe_sqlsetconnect,    // 59 set connection
    clpbp_exe_sqlbstsc,         // 60 set tablespace containers
    clpbp_exe_sqlstmt,          // 61 any other SQL statement (execute immediate)
    clpbp_exe_sqlestrd,         // 62 start database manager
    clpbp_exe_sqlestpd,         // 63 stop database manager
    clpbp_exe_terminate,        // 64 terminate the back end
    clpbp_exe_updcmdopt,        // 65 update command options
    clpbp_exe_sqlfudb,          // 66 update database configuration
    clpbp_exe_sqlfusys,         // 67 update database manager configuration
    clpbp_exe_sqluhupd,         // 68 update history
    clpbp_exe_sqlumon,          // 69 update monitor switches
    clpbp_exe_sqleactdb,        // 70 activate a database
    clpbp_exe_sqledeactdb,      // 71 deactivate a database
};

int dispatchCommand() {
    constexpr TracePoint kTrace = tracePoint(179);
    constexpr uint8_t kRequestProbe = 2;
    constexpr uint8_t kOutcomeProbe = 4;

    TraceScope trace(kTrace);
    int32_t code = clpbGlob.cmdcb.reqcode;
    trace.data(kRequestProbe, code);
    int result = static_cast<uint32_t>(code) < kRequestCodes ? clp_bp_exe[code]() : refuseCommand();
    trace.data(kOutcomeProbe, bytesOf(commandSqlca()));
    return trace.result(result);
}
