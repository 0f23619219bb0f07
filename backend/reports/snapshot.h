// The formatters of a snapshot's records, one for each type. Each takes its record, and all that
// belongs to it, from the stream. It returns kGoOn or the result of the first line that failed.
#pragma once

#include "backend/reports/monitor_buffer.h"

int clp_dbm_snapshot(const sqlm_collected& collected, RecordStream& records);
int clp_db_snapshot(const sqlm_collected& collected, RecordStream& records);
int clp_appl_snapshot(const sqlm_collected& collected, RecordStream& records);
int clp_table_snapshot(const sqlm_collected& collected, RecordStream& records);
int clp_tablespace_snapshot(const sqlm_collected& collected, RecordStream& records);
int clp_lock_snapshot(const sqlm_collected& collected, RecordStream& records);
