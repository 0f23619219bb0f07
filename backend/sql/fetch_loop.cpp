// The loop that every printed result goes through.
#include "backend/sql/fetch_loop.h"

#include "backend/process/catalog_lines.h"
#include "backend/process/replies.h"
#include "backend/sql/row_printing.h"
#include "backend/sql/statements.h"

namespace {

// Prints a whole result: headings, the fetched rows, a count and a closing line. Each fetch leaves
// its outcome in the command's SQLCA, from which warnings are counted, and sendCount finally
// rewrites it to say whether there were any rows. A result other than kGoOn from a sending step
// ends the loop at once.
constexpr int32_t kCountWithWarningsShown = 5198;
constexpr int32_t kCountWithWarningsHidden = 5199;
constexpr int32_t kCount = 5200;

constexpr std::string_view kNoDataState = "02000";

struct Tally {
    int64_t rows = 0;
    int64_t warnings = 0;
};

int noteWarning(Tally& tally) {
    if (commandSqlca().sqlcode <= 0) return kGoOn;
    ++tally.warnings;
    return commandOptions().show_warnings != 0 ? sendSqlcaText() : kGoOn;
}

int sendCount(const Tally& tally) {
    sqlca& ca = commandSqlca();
    // Running off the end after some rows counts as success, so the end-of-data code remains only
    // for an empty result.
    ca.sqlcode = tally.rows == 0 ? sqlcode::kNoMoreRows : 0;
    if (tally.rows == 0) padText(ca.sqlstate, kNoDataState);

    if (int result = sendBlankLine()) return result;
    if (tally.warnings == 0) return sendMessage(kCount, 1, {NumberText(tally.rows)});
    bool shown = commandOptions().show_warnings != 0;
    return sendMessage(shown ? kCountWithWarningsShown : kCountWithWarningsHidden, 1,
                       {NumberText(tally.rows), NumberText(tally.warnings)});
}

}  // namespace

int clp_fetch_rows(bool all, uint32_t maxFetches, uint16_t section, const clp_colpos* layout,
                   short ncols, sqlda* area) {
    if (area != nullptr) {
        if (int result = sendBlankLine()) return result;
        if (int result = clp_print_colnames(layout, area, ncols)) return result;
    }

    Tally tally;
    sqlca& ca = commandSqlca();
    // Counts a warning that the preceding statement left behind.
    if (int result = noteWarning(tally)) return result;
    // If no fetch takes place, with a limit of 0 or after an interrupt, the old code must not
    // suppress the count.
    ca.sqlcode = 0;

    auto fetch = clp_fetch_funcs[clpbGlob.isolation];
    // With `all` the limit is ignored. An interrupt takes effect between rows.
    while (clpbGlob.interrupted == 0 && (all || tally.rows < maxFetches)) {
        int32_t outcome = fetch(section, area, &ca);
        if (outcome < 0 || outcome == sqlcode::kNoMoreRows) break;
        ++tally.rows;
        if (int result = clp_print_fetch_row(layout, area, ncols)) return result;
        if (int result = noteWarning(tally)) return result;
    }

    // After a fetch error the count is left out and the code stays for the caller.
    if (ca.sqlcode == 0 || ca.sqlcode == sqlcode::kNoMoreRows) {
        if (int result = sendCount(tally)) return result;
    }
    return sendClosingLine(0);
}
