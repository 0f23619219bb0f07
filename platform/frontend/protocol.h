// The queue messages, as far as this front end uses them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/endian.h"
#include "vek/queues.h"
#include "vek/sqlca.h"

struct Greeting {
    sqlo_msg_hdr header;
    sqlo_que_desc replyQueue;
    be32 frontEnd;
    be32 backEnd;
    uint8_t unused1[8];
    be32 idleWait;     ///< seconds between the back end's looks at our parent
    be32 commandWait;  ///< and at us
    uint8_t autocommit;
    uint8_t unused2[11];
    uint8_t showWarnings;
    uint8_t unused3[4099];
};
static_assert(sizeof(Greeting) == 4160);

enum class Request : int32_t {
    end = -1,
    changeIsolation = 3,
    close = 4,
    commit = 5,
    connect = 6,
    changeCurrentRow = 8,
    declare = 9,
    describe = 11,
    disconnect = 13,
    fetch = 16,
    connectionState = 20,
    list = 33,
    open = 39,
    queryClient = 42,
    release = 46,
    reorgCheck = 48,
    rollback = 54,
    runStatistics = 56,
    select = 57,
    setConnection = 59,
    execute = 61,
    terminate = 64,
};

struct ConnectParameters {
    enum Type : uint16_t { reset = 3, plain = 4, withUser = 5 };
    be16 type;
    char database[18];
    char user[19];
    char password[19];
};

struct StateParameters {
    // Messages of the state.
    static constexpr int32_t kNotConnected = 5201;
    static constexpr int32_t kUnusable = 5202;  ///< the connection has ended
    static constexpr int32_t kInTransaction = 5204;
    uint8_t unused1[11];
    char alias[9];
    uint8_t unused2[40];
    sbe32 message;
};

struct DisconnectParameters {
    enum Scope : uint16_t { one = 1, current = 2, all = 4 };
    be16 scope;
    char database[18];
};

struct IsolationParameters {
    be16 level;
    uint8_t unused[2];
    be32 changed;
};

struct ListParameters {
    enum Query : uint32_t { all = 0, system = 1, user = 2, packagesOffset = 3 };
    uint8_t unused[4];
    be32 query;
    be32 otherServer;
};

struct StatementParameters {
    char text[32776];
    uint8_t unused[8];
    char cursor[20];
    be32 withHold;
    be32 closeForm;
    be32 cursorStatus;
    be32 section;
    be32 cursorOffset;  ///< where the back end writes its own name of the cursor into the text
    be32 maxRows;
    be32 allRows;
};
static_assert(offsetof(StatementParameters, allRows) == 32828);

struct StatisticsParameters {
    char table[58];
    uint8_t unused[28];
    uint8_t option;
    uint8_t shareLevel;
};

struct ReorgCheckParameters {
    enum Scope : uint32_t { user = 0, system = 1, all = 2, oneTable = 3 };
    be32 updateFirst;
    be32 scope;
    be32 otherServer;
    char qualifiedName[58];
    char schema[9];
    char table[21];
};

struct Block {
    sqlo_msg_hdr header;
    uint8_t unused[1076];
    sqlca outcome;
    sbe32 request;
    union {
        uint8_t parameters[63504];
        ConnectParameters connect;
        StateParameters state;
        DisconnectParameters disconnect;
        IsolationParameters isolation;
        ListParameters list;
        StatementParameters statement;
        StatisticsParameters statistics;
        ReorgCheckParameters reorgCheck;
    };
};
static_assert(sizeof(Block) == 64724);

struct Line {
    sqlo_msg_hdr header;
    be32 flag;
    be32 isLast;  ///< its text only repeats the line before
    char text[32768];
};
