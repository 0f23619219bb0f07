// The commands that make, ask about and end connections and transactions.
#include <algorithm>
#include <cstdlib>

#include "backend/process/helpers.h"
#include "backend/process/replies.h"
#include "backend/process/trace.h"
#include "backend/sql/commands.h"
#include "backend/sql/cursor_table.h"
#include "backend/sql/parameters.h"
#include "backend/sql/statements.h"
#include "backend/sql/transactions.h"
#include "vek/admin_client.h"

namespace {

// Carries out the connection and transaction commands. A handler first checks the parameters it
// depends on and refuses the command if they are unusable, then calls the matching routine and
// sends the reply. SQL outcomes travel in the command's shared SQLCA, so a failed statement still
// gets an ordinary reply. Server type, expansion factor and isolation are kept in clpbGlob for
// later statements, and the cursor table is brought into line whenever a connection or transaction
// ends.
constexpr TracePoint kStateTrace = tracePoint(93);
constexpr uint8_t kUnknownStateProbe = 1;

/// The message for each connection state.
constexpr int32_t kStateMessages[connection_state::kLast + 1] = {5201, 5202, 5203, 5204,
                                                                 5202, 5202, 5202};
constexpr int32_t kUnknownStateMessage = 4506;

constexpr size_t kExpansionFactorWord = 1;

int connectionState(const char* database) {
    unsigned short state = 0;
    return clp_chk_connect_state(&state, database);
}

// Checks just the fields that this connect type carries, so leftover bytes in the others do no
// harm. A type without a form is refused.
bool isWellFormed(const clpParm_sqlconnect& command) {
    const ConnectForm* form = findConnectForm(ConnectType{command.type.get()});
    return form != nullptr && (!form->hasDatabase || isTerminated(command.database)) &&
           (!form->hasUser || allTerminated(command.user, command.password));
}

bool isWellFormed(const clpParm_sqldisconnect& command) {
    ConnectionScope scope{command.scope.get()};
    return isKnownScope(scope) && (scope != ConnectionScope::one || isTerminated(command.database));
}

// Runs after a successful connect only. A query changes nothing, and a reset restores the default
// server type but keeps the expansion factor.
void noteServer(ConnectType type) {
    if (type == ConnectType::query) return;
    if (type == ConnectType::reset) {
        clpbGlob.srvtype_db = clpbGlob.srvtype_default;
        return;
    }
    if (clp_srv_type server = clp_find_srv_type(); server != clp_srv_type::unknown) {
        clpbGlob.srvtype_db = server;
    }
    int32_t factor = commandSqlca().sqlerrd[kExpansionFactorWord];
    // INT32_MIN has no positive counterpart in 32 bits, so it is raised by one before the sign is
    // dropped: -3 gives 3, INT32_MIN gives 2147483647.
    clpbGlob.expansion_factor = std::abs(std::max(factor, -INT32_MAX));
}

// Uses an SQLCA of its own so that the command's stays untouched. A failure of either kind gives
// 0.
int32_t clientConnectType() {
    ClientSetting setting{setting::kConnectType, 0};
    sqlca own = makeSqlca();
    return sqleqryc_api(&setting, 1, &own) == 0 && own.sqlcode == 0 ? setting.value.get() : 0;
}

}  // namespace

int clpbp_exe_sqlconnect() {
    auto& command = parameters<clpParm_sqlconnect>();
    if (!isWellFormed(command)) {
        // A refused command must not leave the password in the parameter block either.
        blankPassword(command.password);
        return refuseCommand();
    }

    ConnectType type{command.type.get()};
    // Has to be asked before clp_connect changes the answer. Types without a database were not
    // checked for a terminator, hence the fallback to an empty name.
    int before = connectionState(isTerminated(command.database) ? command.database : "");
    bool succeeded =
        clp_connect(type, command.database, command.user, command.password, &commandSqlca()) == 0;
    if (succeeded) noteServer(type);
    // Comes after clp_connect, which reads the password.
    if (!passwordWillBeAsked()) blankPassword(command.password);

    bool wasConnected =
        before == connection_state::kConnected || before == connection_state::kInTransaction;
    // Areas prepared on the previous connection do not fit the new one. Dropping them makes the
    // next OPEN prepare the kept statement again.
    if (succeeded && wasConnected && type != ConnectType::query && type != ConnectType::userOnly) {
        if (int result = clp_reset_cursors(kAllCursors, true)) return result;
    }
    return type == ConnectType::reset ? clp_send_cmdcb() : commitAndReply();
}

int clpbp_exe_sqlconnectstate() {
    auto& command = parameters<clpParm_sqlconnectstate>();
    auto database = std::span(parameters<TextParameter>().text)
                        .subspan(offsetof(clpParm_sqlconnectstate, database));
    if (!isTerminated(database)) return refuseCommand();

    uint16_t state = sqleapst(command.name, command.alias, database.data());
    if (state == connection_state::kUnconnected) command.name[0] = command.alias[0] = '\0';
    // The state is unsigned, so this one comparison keeps the table index in range.
    if (state <= connection_state::kLast) {
        command.message = kStateMessages[state];
    } else {
        command.message = kUnknownStateMessage;
        kStateTrace.error(kUnknownStateProbe, bytesOf(be16(state)));
    }
    command.connectType = clientConnectType();
    return clp_send_cmdcb();
}

int clpbp_exe_sqldisconnect() {
    auto& command = parameters<clpParm_sqldisconnect>();
    if (!isWellFormed(command)) return refuseCommand();
    clp_disconnect(ConnectionScope{command.scope.get()}, command.database, &commandSqlca());
    return clp_send_cmdcb();
}

int clpbp_exe_sqlrelease() {
    auto& command = parameters<clpParm_sqldisconnect>();
    if (!isWellFormed(command)) return refuseCommand();
    clp_release(ConnectionScope{command.scope.get()}, command.database, &commandSqlca());
    return commitAndReply();
}

int clpbp_exe_sqlsetconnect() {
    auto& database = parameters<TextParameter>().text;
    if (!isTerminated(database)) return refuseCommand();
    clp_setconnect(database, &commandSqlca());
    return commitAndReply();
}

int clpbp_exe_sqlisl() {
    auto& command = parameters<clpParm_sqlisl>();
    // The level later indexes function tables such as clp_fetch_funcs, with no further check
    // there.
    if (command.isolation >= kIsolationLevels) return refuseCommand();
    int state = connectionState("");
    // The level can change only while no connection is in use. Otherwise the old one stays and the
    // reply says so in `changed`; that is not an error.
    bool allowed = state == connection_state::kUnconnected || state == connection_state::kLost;
    if (allowed) clpbGlob.isolation = command.isolation;
    command.changed = allowed;
    return clp_send_cmdcb();
}

int clpbp_exe_sqlcommit() {
    // Cursors declared WITH HOLD survive a commit, so only the ordinary range is closed. Without
    // release the reset cannot fail, so its result is not needed.
    if (clp_commit(&commandSqlca()) == 0) clp_reset_cursors(kOrdinaryCursors, false);
    return clp_send_cmdcb();
}

int clpbp_exe_sqlrollback() {
    // A rollback closes held cursors as well. Descriptor areas stay, so a cursor can be opened
    // again without a new prepare.
    if (clp_rollback(&commandSqlca()) == 0) clp_reset_cursors(kAllCursors, false);
    return clp_send_cmdcb();
}
