// The records in a snapshot's buffer. Each may be longer than it is declared here: its size word
// leads to the next. Texts fill their fields and need no terminator. The `values` of a record are
// the counters and texts that a report shows one to a line, by their offsets. The number in a
// field's name is its offset too.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/endian.h"
#include "vek/monitor.h"

enum class MonitorRecordType : char {
    manager = '1',
    database = '2',
    application = '3',
    tables = '5',
    locks = '7',
    tablespaces = 'B',
};

struct MonitorRecordHeader {
    be32 size;  ///< of the whole record
    MonitorRecordType type;
    uint8_t opaque[3];
};

struct sqlm_vek {
    MonitorRecordHeader header;
    uint8_t values[112];
};

struct sqlm_dbase {
    MonitorRecordHeader header;
    uint8_t values[652];
};

/// The text of the application's statement follows this record.
struct sqlm_appl {
    MonitorRecordHeader header;
    uint8_t values[676];
    be32 statementLength;
    uint8_t moreValues[420];
};

/// Its entries follow it.
struct sqlm_table_header {
    MonitorRecordHeader header;
    be32 entries;
    uint8_t values[312];
};

struct TableEntry {
    MonitorRecordHeader header;
    uint8_t opaque1[4];
    be32 code;
    be32 counters[3];
    uint8_t opaque2[32];
    char text60[20];
    char text80[20];
};

using sqlm_tablespace_header = sqlm_table_header;

struct TablespaceEntry {
    MonitorRecordHeader header;
    uint8_t values[104];
};

/// The locks in a database. Its applications follow it, each followed by its locks.
struct LockedDatabase {
    MonitorRecordHeader header;
    uint8_t values[8];
    be32 applications;
    uint8_t moreValues[300];
};

struct LockingApplication {
    MonitorRecordHeader header;
    uint8_t values[16];
    be32 locks;
    uint8_t moreValues[248];
};

struct LockEntry {
    MonitorRecordHeader header;
    uint8_t opaque1[4];
    be32 objectType;
    be32 mode;
    be32 status;
    be32 number24;
    uint8_t opaque2[32];
    char text60[20];
    char text80[20];
    char text100[20];
};

/// An application in a list.
struct ListedApplication {
    MonitorRecordHeader header;
    be32 handle;
    be32 status;
    uint8_t opaque1[4];
    MonitorTime statusChanged;
    char name[20];
    char id[32];
    char sequence[4];
    char authorizationId[20];
    uint8_t opaque2[80];
    char database[20];
    char databasePath[256];
};

/// An NVX application in a list.
struct ListedNvxApplication {
    MonitorRecordHeader header;
    be32 number8;
    be32 number12;
    char text16[20];
    char text36[32];
    char text68[4];
    char text72[20];
    char text92[20];
    char text112[20];
    char text132[20];
    char text152[20];
    char text172[20];
    char text192[32];
    char text224[4];
};

static_assert(sizeof(sqlm_vek) == 120 && sizeof(sqlm_dbase) == 660);
static_assert(offsetof(sqlm_appl, statementLength) == 684 && sizeof(sqlm_appl) == 1108);
static_assert(sizeof(sqlm_table_header) == 324 && sizeof(TableEntry) == 100);
static_assert(sizeof(TablespaceEntry) == 112 && sizeof(LockedDatabase) == 320);
static_assert(sizeof(LockingApplication) == 276 && sizeof(LockEntry) == 120);
static_assert(sizeof(ListedApplication) == 460 && sizeof(ListedNvxApplication) == 228);
