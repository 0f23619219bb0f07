// The statement run time. One statement is: sqlastrt, the calls that bind its text, descriptor
// areas and host variables, sqlacall, sqlastop. Its outcome is in the area given to sqlastrt.
#pragma once

#include <cstdint>

#include "common/endian.h"
#include "vek/sqlca.h"
#include "vek/sqlda.h"

/// Identifies the package that a module's sections belong to. All texts are blank-padded.
struct sqla_program_id {
    char header[8];
    char creator[8];
    char package[8];
    char token[8];  ///< must equal the token stored with the package in the database
    char trailer[8];
};
static_assert(sizeof(sqla_program_id) == 40);

struct sqla_rtinfo {
    char header[8];
    uint8_t options[4];
    char reserved[4];
};
static_assert(sizeof(sqla_rtinfo) == 16);

#pragma pack(push, 1)
struct sqla_host_variable {
    sbe16 sqltype;
    sbe32 length;  ///< at most, with the terminator
    const void* data;
    sbe16* indicator;
};
#pragma pack(pop)

enum class CallType : uint16_t {
    close = 20,
    commit = 21,
    describe = 22,
    executeImmediate = 23,
    fetch = 25,
    open = 26,
    prepare = 27,
    rollback = 28,
    connect = 29,     ///< the section is a ConnectCode
    connection = 40,  ///< the section is a ConnectionCode
    closeSecondForm = 41,
};

enum class ConnectCode : uint16_t {
    query = 0,
    thirdForm = 1,
    thirdFormWithUser = 2,
    reset = 3,
    database = 4,
    databaseWithUser = 5,
    userOnly = 6,
};

enum class ConnectionCode : uint16_t {
    disconnectOne = 23,
    disconnectCurrent = 24,
    disconnectAll = 25,
    releaseOne = 26,
    releaseCurrent = 27,
    releaseAll = 28,
    setConnection = 29,
};

/// Results of sqleapst. The states 4 to 6 do not arise here.
namespace connection_state {

inline constexpr int kUnconnected = 0;
inline constexpr int kLost = 1;
inline constexpr int kConnected = 2;
inline constexpr int kInTransaction = 3;
inline constexpr int kLast = 6;

}  // namespace connection_state

/// Room for a database name or alias and its terminator.
inline constexpr size_t kDatabaseNameSize = 9;

extern "C" {

int sqlastrt(const sqla_program_id* program, sqla_rtinfo* info, sqlca* ca);

/// Makes the caller's descriptor area known as area `id`.
int sqlausda(int id, sqlda* area, void* reserved);

/// Creates area `id` for `count` host variables, and describes `count` of them from `first` on.
int sqlaaloc(int id, int count, int statementId, void* reserved);
int sqlasetd(int id, int first, int count, const sqla_host_variable* variables, void* reserved);

/// Passes the statement's text; a length of 0 means that it is terminated.
int sqlastls(uint32_t length, const char* text, void* reserved);

/// Runs the statement with the areas `input` and `output`; 0 is none.
int sqlacall(CallType type, uint16_t section, int input, int output, void* reserved);

int sqlastop(void* reserved);

/// Binds the back end's packages into the connected database.
int sqlabind_util(sqlca* ca);

/// Returns the connection state. While connected it stores the database's name and its alias, each
/// in kDatabaseNameSize bytes. `database` is reserved for asking about another connection.
int sqleapst(char* name, char* alias, const char* database);

/// Interrupts the statement in progress, if there is one. Meant for a signal handler.
int sqleintr_api();

}  // extern "C"
