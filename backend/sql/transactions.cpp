// Auto-commit, and the questions about the current connection.
#include "backend/sql/transactions.h"

#include "backend/process/replies.h"
#include "backend/sql/cursor_table.h"
#include "backend/sql/statements.h"

// Ends the transaction of a command when auto-commit is on: an error rolls it back, anything else
// commits it, and the cursor table is reset to match. This comes before the reply, because a
// failed COMMIT replaces the outcome in the command's SQLCA that the reply carries. Without a
// connection there is nothing to end.
int clp_check_commit() {
    if (commandOptions().autocommit == 0) return kGoOn;

    sqlca own;
    int32_t outcome = commandSqlca().sqlcode;
    if (outcome == sqlcode::kConnectionLost || outcome == sqlcode::kNotConnected) return kGoOn;
    if (outcome < 0) return clp_rollback(&own) == 0 ? clp_reset_cursors(kAllCursors, false) : kGoOn;

    if (clp_commit(&own) >= 0) return clp_reset_cursors(kOrdinaryCursors, false);
    commandSqlca() = own;
    return clp_reset_cursors(kAllCursors, false);
}

int commitAndReply() {
    if (int result = clp_check_commit()) return result;
    return clp_send_cmdcb();
}

int executeAndReply(const char* text) {
    // The text may run twice, and each run writes the command's SQLCA, so the last one decides
    // between commit and rollback.
    runWithBind([&] { return clp_execimm_funcs[clpbGlob.isolation](text, &commandSqlca()); });
    return commitAndReply();
}

void clp_check_tarn(sbe32* otherServer, sqlca* ca) {
    constexpr std::string_view kProduct = "SQL";
    // The product name is compared only after the query succeeded; a failure counts as another
    // server.
    bool workstation = clp_connect(ConnectType::query, nullptr, nullptr, nullptr, ca) == 0 &&
                       sqlomcpi(ca->sqlerrp, kProduct.data(), kProduct.size()) == 0;
    *otherServer = workstation ? 0 : 1;
}

int clp_chk_connect_state(unsigned short* state, const char* database) {
    char name[kDatabaseNameSize];
    char alias[kDatabaseNameSize];
    *state = sqleapst(name, alias, database);
    return *state;
}
