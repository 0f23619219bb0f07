// The handlers of the SQL commands.
#pragma once

// Connections and transactions.
int clpbp_exe_sqlconnect();
int clpbp_exe_sqlconnectstate();
int clpbp_exe_sqldisconnect();
int clpbp_exe_sqlrelease();
int clpbp_exe_sqlsetconnect();
int clpbp_exe_sqlisl();
int clpbp_exe_sqlcommit();
int clpbp_exe_sqlrollback();

// Statements that run to their end within one command.
int clpbp_exe_sqlstmt();
int clpbp_exe_sqlselect();
int clpbp_exe_sqllist();
int clpbp_exe_sqldescribe();

// Cursors.
int clpbp_exe_sqldeclare();
int clpbp_exe_sqlopen();
int clpbp_exe_sqlfetch();
int clpbp_exe_sqlclose();
int clpbp_exe_sqlcurupdel();
