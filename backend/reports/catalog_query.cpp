// Filling, running and reading catalog queries.

#include "backend/reports/catalog_query.h"

#include <algorithm>
#include <bit>

#include "backend/sql/descriptor_area.h"
#include "backend/sql/statements.h"

namespace {

// Runs a catalog query in one section and reads its rows. The constructor fills the pattern with
// names, prepares the text and opens the cursor; next() fetches into the descriptor area that
// CatalogRow reads, and finish() closes and releases. The isolation chosen at the start selects
// the open, fetch and close functions, so one run stays with one set.
constexpr std::string_view kMark = "%-s";
// Five names of 129 characters, all quotes and so doubled, add 5 * 2 * 129 = 1290 characters to
// the 1024 of the pattern.
constexpr size_t kMaxMarks = 5;

/// Holds the longest query even when its names are nothing but quotes.
using QueryText = char[kMaxQueryPattern + kMaxMarks * 2 * sizeof(CatalogName)];

// Marks are filled by position, so the column is reached only by a pattern with all five. A sixth
// mark would stay in the text as it is.
void fillQuery(QueryText& text, std::string_view pattern, const QueryNames& names) {
    const std::string_view values[kMaxMarks] = {names.table, names.schema, names.table,
                                                names.schema, names.column};
    TextWriter out(text);
    for (std::string_view value : values) {
        size_t mark = pattern.find(kMark);
        if (mark == std::string_view::npos) break;
        out.append(slice(pattern, 0, mark));
        // A doubled quote keeps the name inside its SQL literal: O'HARA becomes O''HARA. The cut
        // to 129 characters comes before the doubling.
        for (char c : slice(value, 0, sizeof(CatalogName))) out.append(c, c == '\'' ? 2 : 1);
        pattern.remove_prefix(mark + kMark.size());
    }
    out.append(pattern);
}

/// The column, unless the row has no value there.
const sqlvar* valueOf(const sqlda& area, size_t index) {
    std::span<const sqlvar> columns = columnsOf(area);
    if (index >= columns.size()) return nullptr;
    const sqlvar& column = columns[index];
    // The indicator counts only for a nullable type, so the type is tested before the pointer is
    // followed.
    bool isNull = isNullable(column) && *column.sqlind < 0;
    // A negative length would turn into a huge size_t in text() and number().
    return isNull || column.sqllen < 0 ? nullptr : &column;
}

}  // namespace

std::optional<int32_t> toInteger(double value) {
    // The test comes before the cast, which is undefined out of range. 2147483647.9 passes and is
    // truncated to 2147483647; 2147483648.0 does not, and NaN fails both comparisons.
    if (value > INT32_MIN - 1.0 && value < INT32_MAX + 1.0) return static_cast<int32_t>(value);
    return std::nullopt;
}

std::string_view CatalogRow::text(size_t column) const {
    const sqlvar* value = valueOf(*area, column);
    if (value == nullptr) return {};
    size_t room = value->sqllen;
    switch (baseType(*value)) {
        case sqltype::kChar: return trimRight(asText({value->sqldata, room}));
        case sqltype::kVarchar:
        case sqltype::kLongVarchar: {
            // sqllen leaves out the two-byte length in front of the data. With room for 18 the
            // reader spans 20 bytes, and a stored length of 25 still takes only 18.
            ByteReader data({value->sqldata, sizeof(be16) + room});
            size_t length = data.read<be16>();
            return trimRight(asText(data.take(std::min(length, room))));
        }
        default: return {};
    }
}

double CatalogRow::number(size_t column) const {
    const sqlvar* value = valueOf(*area, column);
    if (value == nullptr) return kNotCollected;
    ByteReader data({value->sqldata, static_cast<size_t>(value->sqllen)});
    switch (baseType(*value)) {
        case sqltype::kSmallint: return data.read<sbe16>();
        case sqltype::kInteger: return data.read<sbe32>();
        case sqltype::kFloat:
            // Both floating-point kinds share one type code and differ only in length: four bytes
            // or eight.
            if (value->sqllen == sizeof(float)) {
                return std::bit_cast<float>(data.read<be32>().get());
            }
            return std::bit_cast<double>(data.read<be64>().get());
        default: return kNotCollected;
    }
}

int32_t CatalogRow::integer(size_t column) const {
    return toInteger(number(column)).value_or(kNotCollected);
}

CatalogQuery::CatalogQuery(uint16_t section, std::string_view pattern, const QueryNames& names,
                           int isolation, sqlca* ca)
    : section_(section), isolation_(isolation), ca_(ca) {
    QueryText text;
    fillQuery(text, pattern, names);
    prepared_ = clp_prep_sqlda(true, section, text, isolation, &area_, nullptr, nullptr, ca);
    // A positive sqlcode is a warning and does not keep the cursor from being opened.
    if (prepared_ != kGoOn || ca->sqlcode < 0) return;
    close();  // An earlier command may have left the section open.
    open_ = clp_open_funcs[isolation](section, nullptr, ca) >= 0;
}

bool CatalogQuery::next() {
    return open_ && clp_fetch_funcs[isolation_](section_, area_, ca_) == 0;
}

int CatalogQuery::finish(int result) {
    if (open_) close();
    int released = clp_free_sqlda_row(area_);
    // Only a memory failure overrides `result`; an SQL error stays in the SQLCA for the caller to
    // look at.
    return prepared_ != kGoOn || released != kGoOn ? kStop : result;
}

void CatalogQuery::close() const {
    // A separate SQLCA, because closing a section that was not open fails, and that must not hide
    // the query's own outcome.
    sqlca unused = makeSqlca();
    clp_close_funcs[isolation_](section_, &unused);
}
