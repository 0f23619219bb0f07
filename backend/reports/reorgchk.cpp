// The REORGCHK command: its replies and its passes over the catalog.

#include "backend/reports/reorgchk.h"

#include "backend/process/helpers.h"
#include "backend/process/replies.h"
#include "backend/reports/handlers.h"
#include "backend/sql/statements.h"
#include "backend/sql/transactions.h"
#include "vek/admin_statistics.h"

namespace {

/// The columns of clp_sqlrchk_runstats.
enum RunstatsColumn : size_t { kCreator, kName, kQuantiles, kFrequentValues, kClusterFactor };

bool isOneTable(const clpParm_sqlreorgchk& p) {
    return ReorgScope{p.scope.get()} == ReorgScope::oneTable;
}

// For the wider scopes the names are not looked at, but the scope must lie below oneTable.
// mainQuery relies on this check, as it uses the scope as an index without testing it.
bool isWellFormed(const clpParm_sqlreorgchk& p) {
    if (!isOneTable(p)) return ReorgScope{p.scope.get()} < ReorgScope::oneTable;
    return allTerminated(p.qualifiedName, p.schema, p.table);
}

// Running out of rows is how a complete pass normally ends, so it does not count as a failure.
bool hasFailed(const sqlca& ca) { return ca.sqlcode != 0 && ca.sqlcode != sqlcode::kNoMoreRows; }

// Picks the statement for the scope. The table is passed before the schema, and the statements
// have to take them in that order.
CatalogQuery mainQuery(std::span<const std::string_view> byScope, const clpParm_sqlreorgchk& p,
                       int isolation, sqlca* ca) {
    return {
        kQuerySection, byScope[p.scope], {fieldText(p.table), fieldText(p.schema)}, isolation, ca};
}

/// The option that collects anew just the kinds of statistics that the table has now.
uint8_t statisticsOption(const CatalogRow& row) {
    // A negative number means that the kind was not collected, and either kind alone is enough.
    // With quantiles at -1 and 10 frequent values, and no cluster factor, the option is
    // kDistribution.
    bool distribution = row.number(kQuantiles) >= 0 || row.number(kFrequentValues) >= 0;
    if (row.number(kClusterFactor) > kNotCollected) {
        return distribution ? statistics::kAll : statistics::kDetailedIndexes;
    }
    return distribution ? statistics::kDistribution : statistics::kBasic;
}

// Writes the creator, a period and the name, the two parts delimited by sqlurdel. Each step
// continues at the terminator of the one before, so the period overwrites it. If the period no
// longer fits, the name is left out.
void writeQualifiedName(std::span<char> field, uint32_t codePage, const CatalogRow& row) {
    auto delimit = [&](std::span<char> room, std::string_view part) {
        sqlurdel(codePage, room.size() - 1, part.size(), part.data(), room.data(), 1);
        return room.subspan(fieldText(room).size());
    };
    std::span<char> rest = delimit(field, row.text(kCreator));
    if (copyText(rest, ".")) delimit(rest.subspan(1), row.text(kName));
}

// Calculates and sends one line for each row. An SQL error ends the loop but still leads to the
// closing line, whereas a result other than kGoOn suppresses it.
int displayRows(CatalogQuery&& query, decltype(clp_reorgchk_table_calc)& calculate, int isolation,
                sqlca* ca, ReorgFormat format) {
    clp_reorgchk_result line{};
    int result = kGoOn;
    while (result == kGoOn && query.next()) {
        result = calculate(&line, query.row().area, isolation, ca);
        if (result != kGoOn || ca->sqlcode != 0) break;
        result = format(&line, 0);
    }
    // The front end waits for the closing line whatever has become of the query.
    result = query.finish(result);
    // The second argument tells the formatter which call this is: 0 for a row, 1 for the closing
    // line.
    return result != kGoOn ? result : format(&line, 1);
}

}  // namespace

int clp_reorgchk_runstats(clpParm_sqlreorgchk* p, int isolation, sqlca* ca) {
    uint32_t codePage = sqlurgds(nullptr, nullptr, nullptr);
    CatalogQuery tables = mainQuery(clp_sqlrchk_runstats, *p, isolation, ca);
    while (tables.next()) {
        // For a single table the name sent by the front end is used as it is. For the other scopes
        // each row's name overwrites that field of the parameter block.
        if (!isOneTable(*p)) writeQualifiedName(p->qualifiedName, codePage, tables.row());
        sqlustat_api(p->qualifiedName, 0, nullptr, statisticsOption(tables.row()),
                     statistics::kShareLevelC, ca);
        // The first table that fails ends the pass, and its SQLCODE is left for the reply.
        if (ca->sqlcode != 0) break;
    }
    return tables.finish();
}

int clp_reorgchk_table_display(clpParm_sqlreorgchk* p, int isolation, sqlca* ca,
                               ReorgFormat format) {
    return displayRows(mainQuery(clp_sqlrchk_tblstats, *p, isolation, ca), clp_reorgchk_table_calc,
                       isolation, ca, format);
}

int clp_reorgchk_index_display(clpParm_sqlreorgchk* p, int isolation, sqlca* ca,
                               ReorgFormat format) {
    return displayRows(mainQuery(clp_sqlrchk_idxstats, *p, isolation, ca), clp_reorgchk_index_calc,
                       isolation, ca, format);
}

// Replies after the check of the server, after the optional update of statistics, and after each
// of the two displays. Each stage starts only if the one before did not fail.
int clpbp_exe_sqlreorgchk() {
    auto& p = parameters<clpParm_sqlreorgchk>();
    if (!isWellFormed(p)) return refuseCommand();
    sqlca& ca = commandSqlca();
    int isolation = clpbGlob.isolation;

    clp_check_tarn(&p.otherServer, &ca);
    int result = clp_send_cmdcb();
    // clp_check_tarn has filled in otherServer. When it is not 0, the first reply is the only one
    // and no pass over the catalog is made.
    if (result != kGoOn || ca.sqlcode != 0 || p.otherServer != 0) return result;

    if (p.update != 0) {
        result = clp_reorgchk_runstats(&p, isolation, &ca);
        if (result == kGoOn) result = clp_send_cmdcb();
        if (result != kGoOn || hasFailed(ca)) return result;
    }

    result = clp_reorgchk_table_display(&p, isolation, &ca, clp_reorgchk_format_table);
    if (result != kGoOn) return result;
    // A failed table pass ends the command after the next reply, so the commit check is made here.
    // Otherwise it waits until the index pass is done.
    if (hasFailed(ca)) clp_check_commit();
    result = clp_send_cmdcb();
    if (result != kGoOn || hasFailed(ca)) return result;

    result = clp_reorgchk_index_display(&p, isolation, &ca, clp_reorgchk_format_index);
    if (result != kGoOn) return result;
    clp_check_commit();
    // The end of the rows is the expected outcome, so the last reply reports success instead.
    if (ca.sqlcode == sqlcode::kNoMoreRows) ca.sqlcode = 0;
    return clp_send_cmdcb();
}
