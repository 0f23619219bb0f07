#include "column_types.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kSampledRows = 1000;

constexpr int kLongestChar = 254;
constexpr int kLongestVarchar = 4000;
constexpr int kLongestText = 32700;
constexpr int kShortestSampledText = 18;
constexpr int kMostDigits = 31;

constexpr uint16_t decimalLength(int precision, int scale) { return precision << 8 | scale; }
constexpr uint16_t kWideInteger = decimalLength(19, 0);

struct DeclaredType {
    std::string_view name;
    int type;
    uint16_t length;  ///< when the declaration gives none; 0: it needs one
};

constexpr DeclaredType kDeclaredTypes[] = {
    {"SMALLINT", sqltype::kSmallint, 2},
    {"INT", sqltype::kInteger, 4},
    {"INTEGER", sqltype::kInteger, 4},
    {"BIGINT", sqltype::kDecimal, kWideInteger},
    {"DEC", sqltype::kDecimal, 0},
    {"DECIMAL", sqltype::kDecimal, 0},
    {"NUMERIC", sqltype::kDecimal, 0},
    {"REAL", sqltype::kFloat, 8},
    {"FLOAT", sqltype::kFloat, 8},
    {"DOUBLE", sqltype::kFloat, 8},
    {"DOUBLE PRECISION", sqltype::kFloat, 8},
    {"CHAR", sqltype::kChar, 1},
    {"CHARACTER", sqltype::kChar, 1},
    {"VARCHAR", sqltype::kVarchar, 0},
    {"CHARACTER VARYING", sqltype::kVarchar, 0},
    {"LONG VARCHAR", sqltype::kLongVarchar, kLongestText},
    {"DATE", sqltype::kDate, 10},
    {"TIME", sqltype::kTime, 8},
    {"TIMESTAMP", sqltype::kTimestamp, 26},
};

void setText(Column& column, int type, int length) {
    column.length = std::min(length, kLongestText);
    column.type = length > kLongestVarchar ? sqltype::kLongVarchar : type;
}

/// Leaves the column's type 0 when the declaration does not settle it.
void applyDeclaration(Column& column, const std::string& declaration) {
    std::string_view name = trim(slice(declaration, 0, declaration.find('(')));
    const auto* known = std::find_if(std::begin(kDeclaredTypes), std::end(kDeclaredTypes),
                                     [&](const DeclaredType& type) { return type.name == name; });
    if (known == std::end(kDeclaredTypes)) return;
    int size = 0;
    int scale = 0;
    sscanf(declaration.c_str(), "%*[^(]( %6d , %6d", &size, &scale);

    if (size > 0 && (known->type == sqltype::kChar || known->type == sqltype::kVarchar)) {
        setText(column, size > kLongestChar ? sqltype::kVarchar : known->type, size);
    } else if (known->length != 0) {
        column.type = known->type;
        column.length = known->length;
    } else if (size > 0 && size <= kMostDigits && scale >= 0 && scale <= size) {
        column.type = sqltype::kDecimal;
        column.length = decimalLength(size, scale);
    }
}

/// What the values of a column have been like.
struct Sample {
    bool integer = false;
    bool wideInteger = false;
    bool real = false;
    bool text = false;
    bool bits = false;
    int longest = 0;

    void add(sqlite3_stmt* query, int index) {
        int type = sqlite3_column_type(query, index);
        int64_t number = type == SQLITE_INTEGER ? sqlite3_column_int64(query, index) : 0;
        integer |= type == SQLITE_INTEGER;
        wideInteger |= number != static_cast<int32_t>(number);
        real |= type == SQLITE_FLOAT;
        text |= type == SQLITE_TEXT;
        bits |= type == SQLITE_BLOB;
        longest = std::max(longest, sqlite3_column_bytes(query, index));
    }
};

/// Unless all rows were seen, the type leaves room for what the others may hold.
void applySample(Column& column, const Sample& sample, bool allSeen, bool opensLater) {
    bool isText = sample.text || sample.bits;
    if (!isText && sample.real) {
        column.type = sqltype::kFloat;
        column.length = sizeof(double);
    } else if (!isText && sample.integer) {
        bool narrow = allSeen && !sample.wideInteger;
        column.type = narrow ? sqltype::kInteger : sqltype::kDecimal;
        column.length = narrow ? sizeof(int32_t) : kWideInteger;
    } else {
        setText(column, sqltype::kVarchar,
                allSeen && (isText || !opensLater)
                    ? std::max(sample.longest, kShortestSampledText)
                    : std::max(2 * std::min(sample.longest, kLongestText), kLongestChar));
        if (sample.bits) column.codePage = 0;
    }
}

Outcome sampleColumns(sqlite3_stmt* query, bool opensLater, std::vector<Column>& columns) {
    std::vector<Sample> samples(columns.size());
    int result = SQLITE_ROW;
    for (int row = 0; row <= kSampledRows && (result = sqlite3_step(query)) == SQLITE_ROW; ++row) {
        for (size_t i = 0; i < columns.size(); ++i) samples[i].add(query, i);
    }
    Outcome outcome;
    if (result != SQLITE_ROW && result != SQLITE_DONE) {
        outcome = lastFailure(sqlite3_db_handle(query));
    }
    sqlite3_reset(query);
    for (size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].type != 0) continue;
        applySample(columns[i], samples[i], result == SQLITE_DONE, opensLater);
    }
    return outcome;
}

}  // namespace

Outcome describeColumns(sqlite3_stmt* query, int count, uint32_t codePage, bool opensLater,
                        std::vector<Column>& columns) {
    bool allDeclared = true;
    for (int i = 0; i < count; ++i) {
        Column column{.codePage = codePage, .name = upperCase(sqlite3_column_name(query, i))};
        if (const char* declaration = sqlite3_column_decltype(query, i)) {
            applyDeclaration(column, upperCase(declaration));
        }
        allDeclared &= column.type != 0;
        columns.push_back(column);
    }
    return allDeclared ? Outcome{} : sampleColumns(query, opensLater, columns);
}
