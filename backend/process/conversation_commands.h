// The commands that belong to the conversation itself.
#pragma once

/// Releases the extra blocks that an earlier reply kept.
int clpbp_exe_freebpblk();

/// Starting and stopping the database manager is the front end's work; these send no reply.
int clpbp_exe_sqlestrd();
int clpbp_exe_sqlestpd();

int clpbp_exe_terminate();

/// Replaces the command options.
int clpbp_exe_updcmdopt();
