// Queries that the back end itself puts to the database's catalog, and reading their rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "backend/process/state.h"

/// Wider than the columns of a report, so that a long name still finds its catalog rows.
using CatalogName = char[129];

/// The names that fill a query's "%-s" marks: the table and the schema, both once more, and then
/// the column. Each stands in a string literal, cut if it is longer than any CatalogName.
struct QueryNames {
    std::string_view table;
    std::string_view schema;
    std::string_view column;
};

/// The longest query text before it is filled.
inline constexpr size_t kMaxQueryPattern = 1024;

/// A statistic that was never collected.
inline constexpr int32_t kNotCollected = -1;

/// A value truncated toward zero; none when it is no number or too large.
std::optional<int32_t> toInteger(double value);

/// A fetched row. A value that is null, absent or of another kind is empty or kNotCollected.
struct CatalogRow {
    const sqlda* area;

    /// Without trailing blanks.
    std::string_view text(size_t column) const;
    double number(size_t column) const;
    int32_t integer(size_t column) const;
};

/// One run of a query in a section, from its preparation to finish(), which must be called.
class CatalogQuery {
public:
    CatalogQuery(uint16_t section, std::string_view pattern, const QueryNames& names, int isolation,
                 sqlca* ca);
    CatalogQuery(const CatalogQuery&) = delete;

    /// Fetches a row. False when there is none or anything has failed; the SQLCA says which.
    bool next();
    CatalogRow row() const { return {area_}; }

    /// Closes the cursor, leaving the SQLCA alone, and releases the buffers. Returns kStop after a
    /// memory failure, or else `result`.
    [[nodiscard]] int finish(int result = kGoOn);

private:
    void close() const;

    uint16_t section_;
    int isolation_;
    sqlca* ca_;
    sqlda* area_ = nullptr;
    int prepared_;
    bool open_ = false;
};
