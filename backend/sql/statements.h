// The statement modules. Every statement is a section of a package, and each isolation level has a
// package of its own. All operations leave the statement's outcome in `ca` and return its SQLCODE.
#pragma once

#include <array>
#include <cstdint>

#include "vek/sqlca.h"
#include "vek/sqlcodes.h"
#include "vek/sqlda.h"
#include "vek/statements.h"

/// Cursor stability, repeatable read, uncommitted read, read stability and no commit.
inline constexpr int kIsolationLevels = 5;
inline constexpr int kCursorStability = 0;

// The sections below these belong to the cursors: slot k uses section k + 1.
inline constexpr uint16_t kQuerySection = 201;
inline constexpr uint16_t kSubquerySection = 202;
inline constexpr uint16_t kImmediateSection = 203;

/// One operation of each module, indexed by the isolation level.
template <typename... Arguments>
using IsolationTable = std::array<int32_t (*)(Arguments..., sqlca* ca), kIsolationLevels>;

/// (section)
extern const IsolationTable<uint16_t> clp_close_funcs;
/// (section, output area)
extern const IsolationTable<uint16_t, sqlda*> clp_describe_funcs;
extern const IsolationTable<uint16_t, sqlda*> clp_fetch_funcs;
/// (section, input area or null)
extern const IsolationTable<uint16_t, sqlda*> clp_open_funcs;
/// (section, output area or null, text)
extern const IsolationTable<uint16_t, sqlda*, const char*> clp_prepare_funcs;
/// (text)
extern const IsolationTable<const char*> clp_execimm_funcs;

enum class ConnectType : uint16_t {
    query = 1,
    userOnly = 2,
    reset = 3,
    database = 4,
    databaseWithUser = 5,
    secondForm = 6,
    secondFormWithUser = 7,
    thirdForm = 8,
    thirdFormWithUser = 9,
};

/// The statement that a type of CONNECT runs, and the texts that it takes.
struct ConnectForm {
    ConnectType type;
    ConnectCode code;
    int statementId;
    bool hasDatabase;
    bool hasUser;  ///< and a password
};

/// Null for a number that is no type.
const ConnectForm* findConnectForm(ConnectType type);

/// Which connections a DISCONNECT or a RELEASE means.
enum class ConnectionScope : uint16_t { one = 1, current = 2, all = 4, allSecondForm = 8 };

bool isKnownScope(ConnectionScope scope);

/// A type or scope that is none of the above runs nothing and gives sqlcode::kMalformedCommand.
int32_t clp_connect(ConnectType type, const char* database, const char* user, const char* password,
                    sqlca* ca);
int32_t clp_disconnect(ConnectionScope scope, const char* database, sqlca* ca);
int32_t clp_release(ConnectionScope scope, const char* database, sqlca* ca);
int32_t clp_setconnect(const char* database, sqlca* ca);
int32_t clp_commit(sqlca* ca);
int32_t clp_rollback(sqlca* ca);

/// Runs `statement`, which returns its SQLCODE. When its package is missing or out of date and can
/// be bound, it runs once more.
template <typename Statement>
void runWithBind(const Statement& statement) {
    int32_t code = statement();
    if (code != sqlcode::kPackageOutOfDate && code != sqlcode::kPackageNotFound) return;
    sqlca bind = makeSqlca();
    sqlabind_util(&bind);
    if (bind.sqlcode == 0) statement();
}
