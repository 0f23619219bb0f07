// What each SQL type means for a column's buffer, its width and the way it is printed.
#pragma once

#include <cstdint>
#include <string_view>

#include "vek/sqlda.h"

enum class ValueKind : uint8_t {
    unknown,
    plainText,  ///< dates, times and strings that are always shown as they are
    character,  ///< text in the client's code page, or bit data
    clob,
    blob,
    graphic,
    fileName,
    // The numbers.
    floating,
    decimal,
    integer,
    smallint,
};

constexpr bool isNumber(ValueKind kind) { return kind >= ValueKind::floating; }

/// The shape of a column's values.
struct ValueShape {
    ValueKind kind;
    uint8_t prefix;     ///< bytes of the length that leads the value; 0 for a fixed size
    uint8_t unit;       ///< bytes that this length counts as one
    bool isLong;        ///< only the start of it is shown
    uint32_t capacity;  ///< bytes of the largest value, without the prefix
};

/// The kind is unknown also for a length that the type cannot have.
ValueShape shapeOf(const sqlda& area, int column);

bool isLargeObject(const sqlvar& column);
bool isFileReference(const sqlvar& column);

/// The name of a column or of its type, within its field.
std::string_view nameText(const sqlname& name);

/// The file that a file-reference column names.
std::string_view fileNameOf(const sqlvar& column);
