// The width of each column, and how many columns a line holds.
#include "backend/sql/column_layout.h"

#include <algorithm>
#include <cstring>

#include "backend/process/helpers.h"
#include "backend/sql/descriptor_area.h"
#include "backend/sql/memory.h"
#include "common/text.h"

namespace {

// Works out where each column of a result starts, how wide it is and how many columns fit one
// line. With a null layout clp_get_colpos allocates it and notes the code page of each column;
// with an existing one it only measures again, now that file names can be read from the buffers. A
// column is as wide as its value or its name, whichever is wider, with room added for hexadecimal.
constexpr TracePoint kTrace = tracePoint(55);

constexpr uint32_t kLineLimit = 32766;
constexpr uint32_t kFloatWidth = 24;
constexpr uint32_t kIntegerWidth = 11;
constexpr uint32_t kSmallintWidth = 6;
constexpr uint32_t kSignAndPoint = 2;
constexpr size_t kSettingSize = 256;

// Only a setting of 1, blanks around it aside, gives true. One that cannot be read or copied into
// the buffer counts as no.
bool blobsAreShownRaw() {
    const char* value = nullptr;
    char text[kSettingSize];
    if (sqloscanenv("VEKXBLOB", &value) != 0 || !copyText(text, value)) return false;
    return strcmp(clp_strstrip(text, strlen(text), Strip::both), "1") == 0;
}

uint32_t valueWidth(const sqlvar& column, const ValueShape& shape, bool hasBuffer) {
    switch (shape.kind) {
        case ValueKind::floating: return kFloatWidth;
        case ValueKind::decimal: return precisionOf(column) + kSignAndPoint;
        case ValueKind::integer: return kIntegerWidth;
        case ValueKind::smallint: return kSmallintWidth;
        // Before there are buffers no file name can be read, so the column's name alone sets the
        // width.
        case ValueKind::fileName: return hasBuffer ? fileNameOf(column).size() : 0;
        default: return shape.isLong ? std::min(shape.capacity, kMaxShown) : shape.capacity;
    }
}

}  // namespace

int clp_get_colpos(clp_colpos** layout, const sqlda* area, short* ncols) {
    std::span<const sqlvar> columns = columnsOf(*area);
    *ncols = 0;
    if (columns.empty()) return kGoOn;

    bool justDescribed = *layout == nullptr;
    if (justDescribed) {
        size_t size = columns.size() * sizeof **layout;
        if (int result = allocateBlock(kTrace, size, *layout)) return result;
        for (size_t i = 0; i < columns.size(); ++i) {
            (*layout)[i] = {.display = describedCodePage(columns[i])};
        }
    }

    uint32_t start = 0;
    for (const sqlvar& column : columns) {
        clp_colpos& position = (*layout)[*ncols];
        ValueShape shape = shapeOf(*area, *ncols);
        // Has to come before isShownInHex, which reads `display`; for a BLOB the setting replaces
        // what the description gave.
        if (shape.kind == ValueKind::blob) position.display = blobsAreShownRaw();
        position.start = start;
        position.width = std::max<uint32_t>(valueWidth(column, shape, !justDescribed),
                                            nameText(column.sqlname).size());
        // Each byte takes two digits: a width of 10 becomes 2 * 10 + 3 = 23.
        if (isShownInHex(shape.kind, position)) position.width = 2 * position.width + kHexFrame;

        // The first column that reaches the limit ends the layout, and the count then covers only
        // the columns before it.
        if (start + position.width >= kLineLimit) break;
        ++*ncols;
        // One position separates columns: widths of 11 and 6 give starts of 0 and 12, and the next
        // column starts at 19.
        start += position.width + 1;
    }
    return kGoOn;
}

int releaseColumns(clp_colpos* layout, sqlda* area) {
    if (int result = releaseBlock(kTrace, layout)) return result;
    return clp_free_sqlda_row(area);
}
