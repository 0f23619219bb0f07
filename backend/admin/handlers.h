// The administrative commands. Each handler treats its parameter block as the argument list of one
// call of the client library and replies with the outcome. Fields with numbered names are agreed
// between the front end and the library.
#pragma once

// Instances and clients.
int clpbp_exe_sqleatin();
int clpbp_exe_sqledtin();
int clpbp_exe_sqlegins();
int clpbp_exe_sqleregs();
int clpbp_exe_sqledreg();
int clpbp_exe_sqlefrce();
int clpbp_exe_sqlesetc();

// Databases.
int clpbp_exe_sqlecrea();
int clpbp_exe_sqledrpd();
int clpbp_exe_sqlemgdb();
int clpbp_exe_sqlerstd();
int clpbp_exe_sqleactdb();
int clpbp_exe_sqledeactdb();
int clpbp_exe_sqluadau();
int clpbp_exe_sqlbstsc();

// Packages and stored procedures.
int clpbp_exe_sqlaprep();
int clpbp_exe_sqlabndx();
int clpbp_exe_sqlarbnd();
int clpbp_exe_sqleproc();

// Tables.
int clpbp_exe_sqlustat();
int clpbp_exe_sqlureot();
int clpbp_exe_sqluvqdp();
int clpbp_exe_sqluexpt();
int clpbp_exe_sqluimpt();
int clpbp_exe_sqluload();
int clpbp_exe_sqluqry();

// Recovery.
int clpbp_exe_sqlubkup();
int clpbp_exe_sqlursto();
int clpbp_exe_sqlurllf();
int clpbp_exe_sqluhprn();
int clpbp_exe_sqluhupd();
int clpbp_exe_sqlcspqy();
int clpbp_exe_sqlxhqry();

// Configuration.
int clpbp_exe_sqlfudb();
int clpbp_exe_sqlfusys();
int clpbp_exe_sqlfrdb();
int clpbp_exe_sqlfrsys();
