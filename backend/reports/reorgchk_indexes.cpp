// REORGCHK's measures of an index: F4 how well it is clustered, F5 how full its leaves are, and F6
// whether its keys would fit into a tree of one level less.

#include <cerrno>
#include <cmath>

#include "backend/reports/reorgchk.h"
#include "backend/sql/statements.h"
#include "common/text.h"

namespace {

/// The columns of the main query and of the query for a key column.
enum IndexColumn : size_t {
    kCreator,
    kName,
    kTbCreator,
    kTbName,
    kColNames,
    kColCount,
    kNleaf,
    kNlevels,
    kClusterRatio,
    kFullKeyCard,
    kClusterFactor
};
enum KeyColumn : size_t { kAvgColLen, kNulls };

constexpr float kPageBytes = 4096;
constexpr float kUsablePageBytes = 4000;
constexpr float kKeyOverhead = 10;
constexpr float kDuplicateBytes = 4;
constexpr double kPercentFilled = 90;

constexpr int32_t kLeastGoodF4 = 81;
constexpr int32_t kLeastGoodF5 = 51;
constexpr int32_t kLeastFlaggedF6 = 100;

/// The length of a list of key columns up to the first sign at or behind `from`.
size_t upToSign(std::string_view names, size_t from) {
    CatalogName window;
    copyText(window, slice(names, from));
    return from + sqlocspn(window, "+-");
}

/// Stores what a column adds to a key; nothing when the table has no column of that name.
int findKeyColumn(std::optional<float>& bytes, const QueryNames& names, int isolation, sqlca* ca) {
    CatalogQuery key(kSubquerySection, clp_sqlrchk_idxstats[kKeyColumnQuery], names, isolation, ca);
    if (key.next()) {
        bytes = key.row().number(kAvgColLen);
        if (*bytes != kNotCollected && key.row().text(kNulls) == "Y") *bytes += 1;
    }
    if (ca->sqlcode == sqlcode::kNoMoreRows) ca->sqlcode = 0;
    return key.finish();
}

/// In percent. The detailed statistics give a factor, which takes the place of the ratio.
std::optional<int32_t> clustering(const CatalogRow& row) {
    double factor = row.number(kClusterFactor);
    return factor == kNotCollected ? row.integer(kClusterRatio) : toInteger(factor * 100 + 0.5);
}

/// False when the statistics are such that a measure has no value.
bool measureIndex(clp_reorgchk_result& r, std::optional<int32_t> f4) {
    float keyBytes = r.isize + kKeyOverhead;
    float duplicates = int64_t{r.card} - r.fullkeycard;
    float space = r.fullkeycard * keyBytes + duplicates * kDuplicateBytes;
    auto f5 = toInteger(100.0F * space / (r.nleaf * kPageBytes));
    auto keysPerPage = toInteger(kUsablePageBytes / keyBytes);
    if (!f4 || !f5 || !keysPerPage) return false;

    errno = 0;
    double pages = pow(*keysPerPage, r.nlevels - 2.0);
    if (errno == ERANGE || errno == EDOM) return false;
    auto f6 = toInteger(kPercentFilled * pages / (space / kPageBytes));
    if (!f6) return false;

    r.f4 = {*f4, *f4 < kLeastGoodF4};
    r.f5 = {*f5, *f5 < kLeastGoodF5 && r.nleaf >= 2};
    r.f6 = {*f6, *f6 >= kLeastFlaggedF6 && r.nlevels >= 2};
    return true;
}

}  // namespace

int clp_reorgchk_get_card(clp_reorgchk_result* result, int isolation, sqlca* ca) {
    CatalogQuery table(kSubquerySection, clp_sqlrchk_idxstats[kTableCardQuery],
                       {result->tableName, result->tableCreator}, isolation, ca);
    result->card = table.next() ? table.row().integer(0) : kNotCollected;
    if (ca->sqlcode == sqlcode::kNoMoreRows) ca->sqlcode = 0;
    return table.finish();
}

int clp_reorgchk_isize_calc(clp_reorgchk_result* result, std::string_view colnames, long colcount,
                            int isolation, sqlca* ca) {
    result->isize = 0;
    for (long i = 0; i < colcount; ++i) {
        // Each name follows the '+' or '-' of its sort order, but may hold such signs itself. So a
        // name that is not found is tried again up to the next sign, and the last takes the rest.
        colnames = slice(colnames, 1);
        size_t length = i + 1 < colcount ? upToSign(colnames, 0) : colnames.size();
        std::optional<float> bytes;
        for (;; length = upToSign(colnames, length + 1)) {
            QueryNames names{result->tableName, result->tableCreator, slice(colnames, 0, length)};
            int outcome = findKeyColumn(bytes, names, isolation, ca);
            if (outcome != kGoOn || ca->sqlcode != 0) return outcome;
            if (bytes || length >= colnames.size()) break;
        }
        if (!bytes || *bytes == kNotCollected) {
            result->isize = kNotCollected;
            break;
        }
        result->isize += *bytes;
        colnames = slice(colnames, length);
    }
    return kGoOn;
}

int clp_reorgchk_index_calc(clp_reorgchk_result* result, const sqlda* area, int isolation,
                            sqlca* ca) {
    CatalogRow row{area};
    result->newTable =
        row.text(kTbCreator) != result->tableCreator || row.text(kTbName) != result->tableName;
    copyText(result->tableCreator, row.text(kTbCreator));
    copyText(result->tableName, row.text(kTbName));
    copyText(result->indexCreator, row.text(kCreator));
    copyText(result->indexName, row.text(kName));
    result->nleaf = row.integer(kNleaf);
    result->nlevels = row.integer(kNlevels);
    result->fullkeycard = row.integer(kFullKeyCard);
    result->noStatistics = true;
    if (result->nlevels == kNotCollected) return kGoOn;

    int outcome = clp_reorgchk_get_card(result, isolation, ca);
    if (outcome != kGoOn || ca->sqlcode != 0 || result->card < 1) return outcome;

    outcome =
        clp_reorgchk_isize_calc(result, row.text(kColNames), row.integer(kColCount), isolation, ca);
    if (outcome != kGoOn || ca->sqlcode != 0 || result->isize == kNotCollected) return outcome;
    result->noStatistics = !measureIndex(*result, clustering(row));
    return kGoOn;
}
