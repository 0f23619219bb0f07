// The commands that print a report after their reply, and the rest of the monitor's commands.
#pragma once

// Configuration displays.
int clpbp_exe_sqlfxdb();
int clpbp_exe_sqlfxsys();

int clpbp_exe_sqlreorgchk();

// The monitor.
int clpbp_exe_sqlgmon();
int clpbp_exe_sqlumon();
int clpbp_exe_sqlmrset();
int clpbp_exe_sqlmlstap();
int clpbp_exe_sqlmonss_nvx();
int clpbp_exe_sqlmonss();

// QUERY CLIENT, and the lists of history entries, tablespaces and containers.
int clpbp_exe_sqleqryc();
int clpbp_exe_sqluhops();
int clpbp_exe_sqlbotsq();
int clpbp_exe_sqlbotcq();
