// REORGCHK's measures of a table: F1 the share of overflowed rows, F2 how full its pages are, and
// F3 the share of its pages that hold rows.

#include <algorithm>

#include "backend/reports/reorgchk.h"
#include "backend/sql/statements.h"
#include "common/text.h"

namespace {

/// The columns of the main query and of the query for a table's columns.
enum TableColumn : size_t { kCreator, kName, kCard, kOverflow, kNpages, kFpages };
enum ColumnColumn : size_t { kColType, kAvgColLen, kNulls, kLongLength };

constexpr float kUsablePageBytes = 4020;
constexpr float kRowOverhead = 10;
constexpr int32_t kLongFieldBytes = 28;
constexpr int32_t kLobOverhead = 4;

constexpr int32_t kLeastFlaggedF1 = 5;
constexpr int32_t kLeastGoodF2 = 71;
constexpr int32_t kLeastGoodF3 = 81;

/// A row holds a descriptor of a large object, which grows with the column's greatest length.
constexpr struct {
    int32_t maxLength;
    int32_t bytes;
} kLobDescriptors[] = {
    {1'024, 68},          {8'192, 92},        {65'536, 116},      {524'000, 140},
    {4'190'000, 164},     {134'000'000, 196}, {536'000'000, 220}, {1'070'000'000, 252},
    {1'470'000'000, 276}, {INT32_MAX, 312},
};

int32_t lobDescriptorBytes(int32_t length) {
    const auto* descriptor = kLobDescriptors;
    while (length > descriptor->maxLength) ++descriptor;
    return descriptor->bytes;
}

/// What a column adds to the average row; kNotCollected when that is not known.
int32_t columnBytes(const CatalogRow& column) {
    auto isOfType = [&](std::string_view start) {
        return equalsIgnoringCase(slice(column.text(kColType), 0, start.size()), start);
    };
    int32_t average = column.integer(kAvgColLen);
    int32_t indicator = column.text(kNulls) == "Y" ? 1 : 0;
    if (average == kNotCollected && isOfType("LONGVAR")) return kLongFieldBytes + indicator;
    if (isOfType("CLOB") || isOfType("BLOB") || isOfType("DBCLOB")) {
        return lobDescriptorBytes(column.integer(kLongLength)) + kLobOverhead + indicator;
    }
    return average;
}

/// False when the statistics contradict each other, so that a measure has no value.
bool measureTable(clp_reorgchk_result& r) {
    float dataPages = r.fpages >= 2 ? r.fpages - 1 : 1;
    auto f1 = toInteger(100.0F * r.overflow / r.card);
    auto f2 = toInteger(std::min(100.0F * r.tsize / (dataPages * kUsablePageBytes), 100.0F));
    auto f3 = toInteger(100.0F * r.npages / r.fpages);
    if (!f1 || !f2 || !f3) return false;
    r.f1 = {*f1, *f1 >= kLeastFlaggedF1};
    r.f2 = {*f2, *f2 < kLeastGoodF2};
    r.f3 = {*f3, *f3 < kLeastGoodF3};
    return true;
}

}  // namespace

int clp_reorgchk_tsize_calc(clp_reorgchk_result* result, int isolation, sqlca* ca) {
    CatalogQuery columns(kSubquerySection, clp_sqlrchk_tblstats[kTableColumnsQuery],
                         {result->tableName, result->tableCreator}, isolation, ca);
    float rowBytes = 0;
    bool known = true;
    while (known && columns.next()) {
        int32_t bytes = columnBytes(columns.row());
        known = bytes != kNotCollected;
        rowBytes += bytes;
    }
    if (ca->sqlcode == sqlcode::kNoMoreRows) ca->sqlcode = 0;
    result->tsize = known ? (rowBytes + kRowOverhead) * result->card : kNotCollected;
    return columns.finish();
}

int clp_reorgchk_table_calc(clp_reorgchk_result* result, const sqlda* area, int isolation,
                            sqlca* ca) {
    CatalogRow row{area};
    copyText(result->tableCreator, row.text(kCreator));
    copyText(result->tableName, row.text(kName));
    result->card = row.integer(kCard);
    result->overflow = row.integer(kOverflow);
    result->npages = row.integer(kNpages);
    result->fpages = row.integer(kFpages);
    result->noStatistics = true;
    if (result->card < 1) return kGoOn;

    int outcome = clp_reorgchk_tsize_calc(result, isolation, ca);
    if (outcome != kGoOn || ca->sqlcode != 0 || result->tsize == kNotCollected) return outcome;
    result->noStatistics = !measureTable(*result);
    return kGoOn;
}
