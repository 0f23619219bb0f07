// Handlers that change only the state of the conversation or of the process.
#include "backend/process/conversation_commands.h"

#include "backend/process/replies.h"

int clpbp_exe_freebpblk() {
    clpbGlob.cmdcb.bpblk_flag = 1;
    return clp_send_cmdcb();
}

int clpbp_exe_sqlestrd() { return kGoOn; }

int clpbp_exe_sqlestpd() { return kGoOn; }

int clpbp_exe_terminate() {
    clpbGlob.stop_bp = 1;
    return clp_send_cmdcb();
}

int clpbp_exe_updcmdopt() {
    clpbGlob.clp_rqmsg.cmdopt = parameters<CommandOptions>();
    return clp_send_cmdcb();
}
