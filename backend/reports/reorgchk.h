// REORGCHK judges from the catalog's statistics which tables and indexes would profit from a
// reorganization. The routines return kGoOn, the result of a failed line, or kStop after a memory
// failure; what the database said is in `ca`.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "backend/reports/catalog_query.h"
#include "common/endian.h"

enum class ReorgScope : uint32_t { user = 0, catalog = 1, all = 2, oneTable = 3 };

struct clpParm_sqlreorgchk {
    be32 update;  ///< run RUNSTATS first
    be32 scope;
    sbe32 otherServer;       ///< out: 1 refuses the command
    char qualifiedName[58];  ///< for RUNSTATS: given for one table, else built here
    char schema[9];
    char table[21];
    be32 tableLines;  ///< grows with each line of the table report
};
static_assert(sizeof(clpParm_sqlreorgchk) == 104);

/// The main query of each pass by scope, followed by the pass's sub-queries.
extern const std::string_view clp_sqlrchk_runstats[4];
extern const std::string_view clp_sqlrchk_tblstats[5];
extern const std::string_view clp_sqlrchk_idxstats[6];

inline constexpr size_t kTableColumnsQuery = 4;  ///< in clp_sqlrchk_tblstats
inline constexpr size_t kTableCardQuery = 4;     ///< in clp_sqlrchk_idxstats
inline constexpr size_t kKeyColumnQuery = 5;

struct Measure {
    int32_t value;
    bool flagged;  ///< outside its threshold
};

/// The statistics and measures of one table or one index.
struct clp_reorgchk_result {
    CatalogName tableCreator;
    CatalogName tableName;
    int32_t card;
    bool noStatistics;

    int32_t overflow;
    int32_t npages;
    int32_t fpages;
    float tsize;
    Measure f1, f2, f3;

    bool newTable;  ///< the index before belonged to another table
    CatalogName indexCreator;
    CatalogName indexName;
    int32_t nleaf;
    int32_t fullkeycard;
    int32_t nlevels;
    float isize;
    Measure f4, f5, f6;
};

/// Sends the line of a result. The `last` one closes the report.
using ReorgFormat = int (*)(clp_reorgchk_result* result, int last);

// The three passes.
int clp_reorgchk_runstats(clpParm_sqlreorgchk* p, int isolation, sqlca* ca);
int clp_reorgchk_table_display(clpParm_sqlreorgchk* p, int isolation, sqlca* ca,
                               ReorgFormat format);
int clp_reorgchk_index_display(clpParm_sqlreorgchk* p, int isolation, sqlca* ca,
                               ReorgFormat format);

// The measures of one row of a main query.
int clp_reorgchk_table_calc(clp_reorgchk_result* result, const sqlda* area, int isolation,
                            sqlca* ca);
int clp_reorgchk_index_calc(clp_reorgchk_result* result, const sqlda* area, int isolation,
                            sqlca* ca);

// The sub-queries: the bytes of a table, the bytes of an index key, and the rows of a table. Each
// is kNotCollected when the catalog lacks a figure that it needs.
int clp_reorgchk_tsize_calc(clp_reorgchk_result* result, int isolation, sqlca* ca);
int clp_reorgchk_isize_calc(clp_reorgchk_result* result, std::string_view colnames, long colcount,
                            int isolation, sqlca* ca);
int clp_reorgchk_get_card(clp_reorgchk_result* result, int isolation, sqlca* ca);

int clp_reorgchk_format_table(clp_reorgchk_result* result, int last);
int clp_reorgchk_format_index(clp_reorgchk_result* result, int last);

/// A whole number in `width` characters, or with an exponent when it has more digits.
void clp_format_float(float value, int width, std::span<char> out);
