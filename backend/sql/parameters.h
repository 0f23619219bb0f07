// The parameter blocks of the SQL commands. Their texts are terminated.
#pragma once

#include <cstddef>
#include <cstdint>

#include "backend/process/state.h"
#include "common/endian.h"
#include "vek/statements.h"

struct clpParm_sqlconnect {
    be16 type;  ///< a ConnectType
    char database[18];
    char user[19];
    char password[19];
};

struct clpParm_sqlconnectstate {
    uint8_t unused1[2];
    char name[kDatabaseNameSize];   ///< out
    char alias[kDatabaseNameSize];  ///< out
    uint8_t unused2[38];
    char database[2];   ///< the one asked about; a longer name runs on under the fields below
    sbe32 message;      ///< out: the number of the message that puts the state into words
    sbe32 connectType;  ///< out: the client's setting
};
static_assert(offsetof(clpParm_sqlconnectstate, database) == 58);

/// DISCONNECT and RELEASE.
struct clpParm_sqldisconnect {
    be16 scope;  ///< a ConnectionScope
    char database[18];
};

struct clpParm_sqlisl {
    be16 isolation;
    uint8_t unused[2];
    sbe32 changed;  ///< out
};

struct clpParm_sqllist {
    uint8_t unused[4];
    be32 query;
    sbe32 otherServer;  ///< out: 1 when the server has no such catalog
};

/// A command that is one text: a statement to run at once, or the database of SET CONNECTION.
struct TextParameter {
    char text[kParameterAreaSize];
};

struct clpParm_sqldescribe {
    char text[32776];
    sbe32 sqldabc;  ///< out, like the next two
    sbe16 sqln;
    sbe16 sqld;
};

enum class CursorStatus : int32_t { ok = 0, noFreeSlot = 1, unknown = 2, open = 3, notOpen = 4 };

/// The block of all the cursor commands.
struct CursorParameters {
    char text[32784];  ///< DECLARE, and positioned UPDATE and DELETE
    char name[kCursorNameSize];
    sbe32 withHold;
    sbe32 closeForm;  ///< not 0: every CLOSE of this command is of the second form
    sbe32 status;     ///< out: a CursorStatus
    sbe32 section;    ///< out
    be32 nameOffset;  ///< where a positioned statement takes the cursor's name in its package

    // FETCH only.
    be32 maxFetches;
    sbe32 allRows;
    sbe32 lobsToFiles;
    char fileBase[1024];
    be32 fileCounter;  ///< in and out: the number of the next file
    be32 fileOptions;
    char drive[3];
    char directory[1025];
    be16 chdirFailed;  ///< out
};
static_assert(offsetof(CursorParameters, status) == 32812);
static_assert(offsetof(CursorParameters, chdirFailed) == 34896);
