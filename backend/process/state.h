// Everything that lives from one command to the next, in one record.
#pragma once

#include <csignal>
#include <cstdint>
#include <string_view>

#include "backend/process/queue_messages.h"
#include "vek/country.h"
#include "vek/process.h"
#include "vek/sqlda.h"

// What a handler returns, and every routine that replies or allocates on its behalf.
inline constexpr int kGoOn = 0;
inline constexpr int kStop = 1;              ///< the process must stop
inline constexpr int kConversationLost = 3;  ///< the front end cannot be reached

enum class BackEndState : uint16_t { waiting = 1, serving = 3 };

/// The families of server, known by their product names.
enum class clp_srv_type : uint8_t { garnet = 3, mira = 4, pine = 5, quill = 6, unknown = 99 };

inline constexpr clp_srv_type kOwnServerType = clp_srv_type::quill;
inline constexpr std::string_view kOwnSignature = "SQL02012";

/// The memory behind an extra block's descriptor.
struct HeldBlock {
    sqlo_msg_hdr* message;  ///< null: none
    uint32_t size;          ///< with the length word
    uint32_t reference;
};

struct clp_colpos;

inline constexpr size_t kCursorNameSize = 20;
inline constexpr int kOrdinaryCursors = 100;  ///< the slots after these are for cursors WITH HOLD
inline constexpr int kAllCursors = 200;

struct clp_cursor_entry {
    bool open;
    char name[kCursorNameSize];  ///< empty: the slot is free
    clp_colpos* layout;
    short ncols;
    sqlda* area;
    char* statement;
};

inline constexpr size_t kQueueNameSize = 17;
inline constexpr size_t kRestoreSaveSize = 1908;

struct BackEnd {
    CommandBlock cmdcb;
    MessageLine msgline;  ///< its text is also where every report builds its lines
    StartMessage clp_rqmsg;
    HeldBlock blocks[kMaxExtraBlocks];

    // Shared with the signal handlers.
    volatile BackEndState bp_state;
    volatile sig_atomic_t end_conv;
    volatile sig_atomic_t stop_bp;
    volatile sig_atomic_t interrupted;

    char decimal_point;
    sqlo_country_code locale;

    clp_srv_type srvtype_default;
    clp_srv_type srvtype_inst;  ///< of the attached instance
    clp_srv_type srvtype_db;    ///< of the connected database
    char srv_signature[9];      ///< of the attached instance
    uint8_t restore_save[kRestoreSaveSize];
    int expansion_factor;  ///< how much text may grow between the database's code page and ours

    sqlo_que_desc outputQueue;
    sqlo_que_desc requestQueue;
    sqlo_que_desc inputQueue;
    char requestQueueName[kQueueNameSize];
    char inputQueueName[kQueueNameSize];

    int isolation;  ///< index into the isolation tables
    clp_cursor_entry clp_cursor_table[kAllCursors];

    long parentPid;  ///< of the front ends
    sqlo_pidinfo self;
};

inline constinit BackEnd clpbGlob{};

/// The parameter area of the current command, seen as that command's parameter block.
template <typename Block>
Block& parameters() {
    static_assert(sizeof(Block) <= kParameterAreaSize);
    static_assert(alignof(Block) == 1);
    return *reinterpret_cast<Block*>(clpbGlob.cmdcb.parm);
}

/// The outcome of the current command, which goes back with its reply.
inline sqlca& commandSqlca() { return clpbGlob.cmdcb.sqlca; }

inline const CommandOptions& commandOptions() { return clpbGlob.clp_rqmsg.cmdopt; }

/// Makes the process end after the current command: `return stopBackEnd();`
inline int stopBackEnd() {
    clpbGlob.stop_bp = 1;
    return kStop;
}
