// The table of SQL types.
#include "backend/sql/column_types.h"

#include <algorithm>

#include "backend/sql/descriptor_area.h"
#include "common/text.h"

namespace {

// Maps each SQL type to a shape that tells how its values are stored and shown. The table leaves
// the capacity at 0; shapeOf fills it in from the length that lengthOf finds for the column, and
// turns the kind to unknown if that length is impossible. The tests for large objects and file
// references read the same table, so a new type is added in one place. No row may have a unit of
// 0, because lengths are checked by dividing by it.
constexpr ValueShape typeShape(int type) {
    using enum ValueKind;
    switch (type) {
        // kind, prefix, unit, long
        case sqltype::kDate:
        case sqltype::kTime:
        case sqltype::kTimestamp:
        case sqltype::kTerminatedString: return {plainText, 0, 1, false};
        case sqltype::kPrefixedString: return {plainText, 1, 1, false};
        case sqltype::kChar: return {character, 0, 1, false};
        case sqltype::kVarchar: return {character, 2, 1, false};
        case sqltype::kLongVarchar: return {character, 2, 1, true};
        case sqltype::kGraphic: return {graphic, 0, 2, false};
        case sqltype::kVargraphic: return {graphic, 2, 2, false};
        case sqltype::kLongVargraphic: return {graphic, 2, 2, true};
        case sqltype::kBlob: return {blob, 4, 1, true};
        case sqltype::kClob: return {clob, 4, 1, true};
        case sqltype::kDbclob: return {graphic, 4, 2, true};
        case sqltype::kBlobFile:
        case sqltype::kClobFile:
        case sqltype::kDbclobFile: return {fileName, 0, 1, false};
        case sqltype::kFloat: return {floating, 0, 1, false};
        case sqltype::kDecimal:
        case sqltype::kZonedDecimal:
        case sqltype::kNumeric: return {decimal, 0, 1, false};
        case sqltype::kInteger: return {integer, 0, 1, false};
        case sqltype::kSmallint: return {smallint, 0, 1, false};
        default: return {unknown, 0, 1, false};
    }
}

/// The column's length in its type's units.
int32_t lengthOf(const sqlda& area, int index, ValueKind kind) {
    const sqlvar& column = area.sqlvar[index];
    // A packed decimal holds two digits a byte, with half a byte for the sign: a precision of 5
    // takes 3 bytes, and 6 takes 4.
    if (kind == ValueKind::decimal) return precisionOf(column) / 2 + 1;
    if (kind == ValueKind::fileName) return sizeof(FileReference);
    if (!isLargeObject(column)) return column.sqllen;
    const SecondarySqlvar* secondary = secondaryOf(area, index);
    // The length of a large object stands in its secondary entry. Without one, -1 makes
    // isPossibleLength refuse the column.
    return secondary != nullptr ? secondary->maxLength.get() : -1;
}

bool isPossibleLength(const ValueShape& shape, int32_t length) {
    switch (shape.kind) {
        case ValueKind::floating: return length == sizeof(float) || length == sizeof(double);
        case ValueKind::integer: return length == sizeof(sbe32);
        case ValueKind::smallint: return length == sizeof(sbe16);
        // The upper bound keeps length times unit within an int32_t: with a unit of 2, a length
        // may be at most 1073741823.
        default: return length >= 0 && length <= INT32_MAX / shape.unit;
    }
}

}  // namespace

ValueShape shapeOf(const sqlda& area, int column) {
    ValueShape shape = typeShape(baseType(area.sqlvar[column]));
    int32_t length = lengthOf(area, column, shape.kind);
    if (!isPossibleLength(shape, length)) shape.kind = ValueKind::unknown;
    // A negative length counts as 0 here, as it would otherwise become a huge unsigned number. A
    // VARGRAPHIC of 100 gives 200 bytes.
    shape.capacity = static_cast<uint32_t>(std::max(length, 0)) * shape.unit;
    return shape;
}

bool isLargeObject(const sqlvar& column) {
    // Within the table only the BLOB, CLOB and DBCLOB rows have a prefix of four bytes. File
    // references have none, so they do not count as large objects.
    return typeShape(baseType(column)).prefix == sizeof(be32);
}

bool isFileReference(const sqlvar& column) {
    return typeShape(baseType(column)).kind == ValueKind::fileName;
}

std::string_view nameText(const sqlname& name) {
    // A negative length gives an empty name.
    return slice({name.data, sizeof name.data}, 0, std::max<int>(name.length, 0));
}

std::string_view fileNameOf(const sqlvar& column) {
    // The caller must know that the column is a file reference and that its buffer exists, as
    // valueWidth does through the kind and `hasBuffer`.
    const auto& file = *reinterpret_cast<const FileReference*>(column.sqldata);
    return slice({file.name, sizeof file.name}, 0, file.nameLength);
}
