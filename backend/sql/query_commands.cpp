// The commands that run one statement to its end: SELECT, the catalog lists, and any other.
#include <iterator>

#include "backend/process/replies.h"
#include "backend/sql/commands.h"
#include "backend/sql/descriptor_area.h"
#include "backend/sql/fetch_loop.h"
#include "backend/sql/parameters.h"
#include "backend/sql/statements.h"
#include "backend/sql/transactions.h"

namespace {

constexpr const char* clp_sqllist_sql[] = {
    "SELECT NAME, CREATOR, TYPE, CTIME FROM VODADO.SYSTABLES ORDER BY CREATOR, NAME",
    "SELECT NAME, CREATOR, TYPE, CTIME FROM VODADO.SYSTABLES "
    "WHERE CREATOR = 'VODADO' ORDER BY CREATOR, NAME",
    "SELECT NAME, CREATOR, TYPE, CTIME FROM VODADO.SYSTABLES "
    "WHERE CREATOR = USER ORDER BY CREATOR, NAME",
    "SELECT NAME, CREATOR, BOUNDBY, TOTALSECT, VALID, FORMAT, ISOLATION, BLOCK FROM VODADO.SYSPLAN "
    "ORDER BY CREATOR, NAME",
    "SELECT NAME, CREATOR, BOUNDBY, TOTALSECT, VALID, FORMAT, ISOLATION, BLOCK FROM VODADO.SYSPLAN "
    "WHERE CREATOR = 'NULLID' ORDER BY CREATOR, NAME",
    "SELECT NAME, CREATOR, BOUNDBY, TOTALSECT, VALID, FORMAT, ISOLATION, BLOCK FROM VODADO.SYSPLAN "
    "WHERE CREATOR = USER ORDER BY CREATOR, NAME",
};

/// The statement that is prepared in the query section.
struct Query {
    sqlda* area = nullptr;
    clp_colpos* layout = nullptr;
    short ncols = 0;
};

int prepare(Query& query, const char* text) {
    return clp_prep_sqlda(true, kQuerySection, text, clpbGlob.isolation, &query.area, &query.layout,
                          &query.ncols, &commandSqlca());
}

/// Opens the query section, which an earlier command may have left open.
sqlca openQuery() {
    sqlca outcome;
    auto open = clp_open_funcs[clpbGlob.isolation];
    if (open(kQuerySection, nullptr, &outcome) == sqlcode::kCursorAlreadyOpen) {
        clp_close_funcs[clpbGlob.isolation](kQuerySection, &outcome);
        open(kQuerySection, nullptr, &outcome);
    }
    return outcome;
}

/// Prints every row and closes the section. An error of the CLOSE becomes the command's outcome,
/// with `notOpenCode` in place of the one that says that the cursor was closed already.
int printRows(const Query& query, int32_t notOpenCode) {
    int result = clp_fetch_rows(true, 0, kQuerySection, query.layout, query.ncols, query.area);
    if (result == kStop || commandSqlca().sqlcode < 0) return result;

    sqlca outcome;
    if (clp_close_funcs[clpbGlob.isolation](kQuerySection, &outcome) >= 0) return result;
    if (outcome.sqlcode == sqlcode::kCursorNotOpen) outcome.sqlcode = notOpenCode;
    commandSqlca() = outcome;
    return result;
}

/// Releases the query and hands a handler's result on.
int finish(const Query& query, int result) {
    return releaseColumns(query.layout, query.area) != kGoOn ? kStop : result;
}

int runSelect(const Query& query) {
    sqlca& ca = commandSqlca();
    if (ca.sqlcode >= 0) {
        if (sqlca opened = openQuery(); opened.sqlcode != 0) ca = opened;
    }
    if (ca.sqlcode < 0) return commitAndReply();
    if (int result = clp_send_cmdcb()) return result;

    if (ca.sqlcode != sqlcode::kExplainedOnly) {
        // Only an interrupt closes the cursor behind the back end's back.
        if (int result = printRows(query, sqlcode::kInterrupted)) return result;
    }
    if (int result = clp_check_commit()) return result;
    return ca.sqlcode != sqlcode::kExplainedOnly ? clp_send_cmdcb() : kGoOn;
}

/// Prints a list, and brings a warning of its preparation with the reply that follows.
int printList(const Query& query, const sqlca& prepared) {
    if (int result = printRows(query, sqlcode::kCursorNotOpen)) return result;
    if (int result = clp_check_commit()) return result;
    if (commandSqlca().sqlcode == 0 && prepared.sqlcode > 0) commandSqlca() = prepared;
    return clp_send_cmdcb();
}

int runList(const Query& query) {
    sqlca& ca = commandSqlca();
    const sqlca prepared = ca;
    if (ca.sqlcode != 0) clp_check_commit();
    if (ca.sqlcode >= 0) {
        // Rows follow only a reply of 0, so a warning of the preparation waits for the last one.
        if (sqlca opened = openQuery(); opened.sqlcode != 0 || prepared.sqlcode > 0) ca = opened;
    }
    if (int result = clp_send_cmdcb()) return result;
    if (ca.sqlcode != 0) return kGoOn;

    // A list that stops the back end still ends its transaction.
    int result = printList(query, prepared);
    if (result == kStop) clp_check_commit();
    return result;
}

}  // namespace

int clpbp_exe_sqlstmt() {
    auto& text = parameters<TextParameter>().text;
    return isTerminated(text) ? executeAndReply(text) : refuseCommand();
}

int clpbp_exe_sqlselect() {
    auto& text = parameters<TextParameter>().text;
    if (!isTerminated(text)) return refuseCommand();
    Query query;
    int result = prepare(query, text);
    return finish(query, result == kGoOn ? runSelect(query) : result);
}

int clpbp_exe_sqllist() {
    auto& command = parameters<clpParm_sqllist>();
    if (command.query >= std::size(clp_sqllist_sql)) return refuseCommand();
    clp_check_tarn(&command.otherServer, &commandSqlca());
    if (int result = clp_send_cmdcb()) return result;
    if (command.otherServer != 0) return kGoOn;

    Query query;
    int result = prepare(query, clp_sqllist_sql[command.query]);
    return finish(query, result == kGoOn ? runList(query) : result);
}
