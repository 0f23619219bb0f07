// Sizing an area for a statement, adjusting its columns for printing, and its row buffers.
#include "backend/sql/descriptor_area.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "backend/process/catalog_lines.h"
#include "backend/process/helpers.h"
#include "backend/sql/column_layout.h"
#include "backend/sql/column_types.h"
#include "backend/sql/memory.h"
#include "backend/sql/statements.h"

namespace {

// Turns a statement into a descriptor area that rows can be fetched into and printed from.
// clp_prep_sqlda leads: it describes the statement, adjusts lengths and types for printing, has
// the columns laid out and allocates the row buffers. That order matters, because layout and
// buffer sizes both follow from the adjusted columns. SQL errors are left in the SQLCA while the
// routines return kGoOn, so callers check both.
constexpr TracePoint kAreaTrace = tracePoint(49);
constexpr TracePoint kRowTrace = tracePoint(50);
constexpr TracePoint kLobTrace = tracePoint(125);

// Up to 20 columns need no second describe. With 35 the area is replaced by one of 35 entries, or
// of 70 when it must be doubled.
constexpr int kFirstEntries = 20;

/// The most bytes of a long value that are fetched for printing.
constexpr int32_t kMaxFetched = 32700;
constexpr int32_t kMaxExpandable = 16384;
constexpr int32_t kMaxChar = 254;
constexpr int32_t kMaxVarchar = 4000;

// One distance serves all the large-object types, so their file types must be numbered in the same
// order.
constexpr int kFileTypeDistance = sqltype::kBlobFile - sqltype::kBlob;

/// The buffer starts as an empty text, a zero or a nameless file: a FETCH leaves it untouched when
/// the connection cannot carry its type.
int allocateBuffer(const TracePoint& trace, sqlvar& column, unsigned size) {
    uint8_t* buffer = nullptr;
    int result = allocateBlock(trace, size, buffer);
    // The smaller size is taken so that a short buffer is not overrun; beyond a FileReference the
    // bytes stay unset.
    if (result == kGoOn) memset(buffer, 0, std::min<size_t>(size, sizeof(FileReference)));
    column.sqldata = buffer;
    return result;
}

/// After a describe the buffer words hold code pages, which must never be taken for addresses.
void clearBufferWords(sqlda& area) {
    // Walks all allocated entries, not just the columns, so the second entries of a doubled area
    // are cleared too.
    for (sqlvar& entry : std::span(area.sqlvar, area.sqln)) {
        entry.sqldata = nullptr;
        entry.sqlind = nullptr;
    }
}

int describe(uint16_t section, const char* text, int isolation, sqlda** area, sqlca* ca) {
    if (int result = clp_sqlda(true, kFirstEntries, area)) return result;
    runWithBind([&] { return clp_prepare_funcs[isolation](section, *area, text, ca); });
    // Reported as kGoOn: the caller finds the error in `ca`, and the area still has to be
    // released.
    if (ca->sqlcode < 0) return kGoOn;

    // Warnings in this range say that the columns need second entries, even if the first ones
    // fitted.
    bool needsDoubling = ca->sqlcode >= sqlcode::kFirstDoublingWarning &&
                         ca->sqlcode <= sqlcode::kLastDoublingWarning;
    int columns = (*area)->sqld;
    if (!needsDoubling && columns <= (*area)->sqln) return kGoOn;

    // The entry count is a 16-bit field, so doubling 20000 columns gives 32767 entries, not 40000.
    int entries = std::clamp(needsDoubling ? 2 * columns : columns, 0, INT16_MAX);
    if (int result = clp_sqlda(false, 0, area)) return result;
    if (int result = clp_sqlda(true, entries, area)) return result;
    // The section is already prepared, so it is only described again, into the larger area.
    runWithBind([&] { return clp_describe_funcs[isolation](section, *area, ca); });
    return kGoOn;
}

void capLargeObject(const sqlvar& column, SecondarySqlvar& secondary) {
    // DBCLOB lengths count two-byte characters: 16350 of them fill the 32700 bytes.
    int32_t limit = baseType(column) == sqltype::kDbclob ? kMaxFetched / 2 : kMaxFetched;
    secondary.maxLength = std::min<int32_t>(secondary.maxLength, limit);
}

/// Makes room for text that grows on its way into the client's code page.
void expand(sqlvar& column, SecondarySqlvar* secondary) {
    // Until a CONNECT has reported a factor, text is taken not to grow.
    int32_t factor = std::clamp(clpbGlob.expansion_factor, 1, kMaxFetched);
    int type = baseType(column);
    if (type == sqltype::kClob && secondary != nullptr) {
        int32_t length = secondary->maxLength;
        // The bound keeps the product within 32 bits: 16384 times the largest factor, 32700, is
        // 535756800.
        if (length > 0 && length <= kMaxExpandable) secondary->maxLength = length * factor;
    }

    bool expandable = type == sqltype::kChar || type == sqltype::kVarchar ||
                      (type == sqltype::kLongVarchar && column.sqllen <= kMaxExpandable);
    if (!expandable || column.sqllen < 0) return;
    int32_t length = column.sqllen * factor;
    // The length field has 16 bits. A VARCHAR of 12000 with factor 3 would need 36000, so it gets
    // 32700.
    column.sqllen = length <= INT16_MAX ? length : kMaxFetched;
    // A CHAR of 80 with factor 3 stays CHAR at 240, while one of 100 reaches 300 and becomes a
    // long VARCHAR. Adding isNullable keeps the column nullable.
    if (length > (type == sqltype::kChar ? kMaxChar : kMaxVarchar)) {
        column.sqltype = sqltype::kLongVarchar + isNullable(column);
    }
}

void adjustForPrinting(sqlda& area) {
    int index = 0;
    for (sqlvar& column : columnsOf(area)) {
        SecondarySqlvar* secondary = secondaryOf(area, index++);
        // Capping comes before expanding. A CLOB of a million bytes is cut to 32700, which is then
        // too long to be expanded.
        if (secondary != nullptr && isLargeObject(column)) capLargeObject(column, *secondary);
        if (isMultiByteClient()) expand(column, secondary);
    }
}

// Never zero, so a column of empty or unknown shape still asks for one byte.
unsigned bufferSize(const ValueShape& shape) { return std::max(shape.prefix + shape.capacity, 1U); }

}  // namespace

std::span<sqlvar> columnsOf(sqlda& area) {
    // The database may report more columns than there are entries, so the count is limited to what
    // can be read.
    return {area.sqlvar, static_cast<size_t>(std::clamp<int>(area.sqld, 0, area.sqln))};
}

std::span<const sqlvar> columnsOf(const sqlda& area) { return columnsOf(const_cast<sqlda&>(area)); }

SecondarySqlvar* secondaryOf(sqlda& area, int column) {
    // Second entries follow the block of first ones: with 3 columns, column 1 has its second entry
    // at index 4.
    int entry = area.sqld + column;
    return isDoubled(area) && entry < area.sqln ? &area.secondary[entry] : nullptr;
}

const SecondarySqlvar* secondaryOf(const sqlda& area, int column) {
    return secondaryOf(const_cast<sqlda&>(area), column);
}

int clp_sqlda(bool allocate, int entries, sqlda** area) {
    if (!allocate) return releaseBlock(kAreaTrace, std::exchange(*area, nullptr));
    if (int result = allocateBlock(kAreaTrace, sqldaSize(entries), *area)) return result;
    return clp_sqlda_setup(entries, *area);
}

int clp_sqlda_setup(int entries, sqlda* area) {
    memset(area, 0, sqldaSize(entries));
    padText(area->sqldaid, "SQLDA");
    area->sqldabc = sqldaSize(entries);
    area->sqln = entries;
    return kGoOn;
}

int clp_prep_sqlda(bool rows, uint16_t section, const char* text, int isolation, sqlda** area,
                   clp_colpos** layout, short* ncols, sqlca* ca) {
    // Cleared first, so that the caller holds no stale layout if the describe fails.
    if (layout != nullptr) *layout = nullptr;
    int result = describe(section, text, isolation, area, ca);
    if (result != kGoOn) return result;

    if (layout != nullptr && ca->sqlcode >= 0) {
        adjustForPrinting(**area);
        result = clp_get_colpos(layout, *area, ncols);
    }
    if (result == kGoOn && rows && ca->sqlcode >= 0) return clp_get_sqlda_row(*area, ca);
    // Reached without row buffers or after a failure. The words must be null, or
    // clp_free_sqlda_row would release code pages as if they were addresses.
    clearBufferWords(**area);
    return result;
}

void clp_get_sqldata_size(const sqlda* area, int column, unsigned* size, sqlca* ca) {
    ValueShape shape = shapeOf(*area, column);
    *size = bufferSize(shape);
    if (shape.kind != ValueKind::unknown) return;
    const sqlvar& entry = area->sqlvar[column];
    clp_prep_sqlca(ca, sqlcode::kUnknownColumnType, nullptr,
                   {nameText(entry.sqlname), NumberText(entry.sqltype)});
}

int clp_get_sqlda_row(sqlda* area, sqlca* ca) {
    // If an allocation fails halfway, the remaining columns hold null and the area can still be
    // released.
    clearBufferWords(*area);
    int index = 0;
    for (sqlvar& column : columnsOf(*area)) {
        unsigned size = 0;
        clp_get_sqldata_size(area, index++, &size, ca);
        // An unknown column type ends the loop but not the command; the error is in `ca`.
        if (ca->sqlcode < 0) break;
        if (int result = allocateBuffer(kRowTrace, column, size)) return result;
        if (!isNullable(column)) continue;

        sbe16* indicator = nullptr;
        if (int result = allocateBlock(kRowTrace, sizeof *indicator, indicator)) return result;
        column.sqlind = indicator;
    }
    return kGoOn;
}

int clp_free_sqlda_row(sqlda* area) {
    if (area == nullptr) return kGoOn;
    for (sqlvar& column : columnsOf(*area)) {
        if (int result = releaseBlock(kRowTrace, column.sqldata)) return result;
        if (int result = releaseBlock(kRowTrace, column.sqlind)) return result;
    }
    return releaseBlock(kRowTrace, area);
}

int clp_lob_setup(int index, sqlda* area) {
    sqlvar& column = area->sqlvar[index];
    // Must be taken before the type changes, since the size is worked out from the type.
    unsigned oldSize = bufferSize(shapeOf(*area, index));
    if (isLargeObject(column)) {
        column.sqltype += kFileTypeDistance;
        column.sqllen = sizeof(FileReference);
    } else if (isFileReference(column)) {
        column.sqltype -= kFileTypeDistance;
        // A large object has its length in the second entry, not here.
        column.sqllen = 0;
    }

    unsigned size = bufferSize(shapeOf(*area, index));
    // A buffer that is large enough is kept with its contents. A larger one starts out zeroed.
    if (size <= oldSize) return kGoOn;
    if (int result = releaseBlock(kLobTrace, column.sqldata)) return result;
    return allocateBuffer(kLobTrace, column, size);
}
