// A line is written once, left to right. A field is padded by the columns that it takes on the
// screen, so one that is longer in bytes moves all that follows it and the columns still line up.
#include "backend/sql/row_printing.h"

#include <algorithm>
#include <bit>

#include "backend/process/catalog_lines.h"
#include "backend/process/helpers.h"
#include "backend/process/replies.h"
#include "vek/value_text.h"

namespace {

// Turns the column names, or the row that stands in the area's buffers, into text lines and sends
// each one as a message line. The two printing routines hand sendFields a writer for one field,
// and sendFields builds the line in the shared buffer of clpbGlob.msgline, which the next line
// overwrites. For a row, appendValue picks the writer by null state, hex display and kind of
// value. Names, dashes and rows line up only while they are printed with the same layout.
constexpr std::string_view kNullText = "-";
constexpr int kFloatDigits = 15;

/// Sends the line of `count` fields that `appendField` writes. However long they turn out, the
/// line ends in its newline.
template <typename AppendField>
int sendFields(int count, const AppendField& appendField) {
    std::span<char> buffer = clpbGlob.msgline.text;
    // The writer gets one byte less than the buffer holds, so the newline still has a place when
    // the fields fill the line.
    TextWriter line(buffer.first(buffer.size() - 1));
    for (int i = 0; i < count; ++i) {
        if (i > 0) line.append(' ');
        appendField(line, i);
    }
    copyText(buffer.subspan(line.size()), "\n");
    return clp_send_msgline(0, 0);
}

void pad(TextWriter& line, size_t taken, uint32_t width) {
    // Both numbers are unsigned, so the test must come first: with 12 taken of 10, the difference
    // would wrap to a huge count of blanks.
    if (taken < width) line.append(' ', width - taken);
}

void appendRight(TextWriter& line, std::string_view text, uint32_t width) {
    pad(line, text.size(), width);
    line.append(text);
}

/// A terminator within the text ends it.
void appendLeft(TextWriter& line, std::string_view text, uint32_t width) {
    text = fieldText(text);
    pad(line.append(text), text.size(), width);
}

void appendClientText(TextWriter& line, std::string_view text, uint32_t width) {
    if (!isMultiByteClient()) return appendLeft(line, text, width);
    text = fieldText(text);
    // A text of 6 bytes that shows in 4 columns gets 6 blanks in a field of 10, where counting
    // bytes would give only 4.
    pad(line.append(text), clp_find_width(text, clpbGlob.locale.codepage), width);
}

/// A line cannot carry a zero byte, so each one becomes a blank.
void appendRaw(TextWriter& line, std::string_view bytes, uint32_t width) {
    for (char byte : bytes) line.append(byte != '\0' ? byte : ' ');
    pad(line, bytes.size(), width);
}

void appendGraphic(TextWriter& line, std::string_view text, uint32_t width) {
    if (!isMultiByteClient()) return appendLeft(line, text, width);
    char converted[kMaxShown];
    // Goes in as the room in `converted` and comes back as the number of bytes written there.
    size_t length = sizeof converted;
    sqlocpcv(codepage::kUcs2, clpbGlob.locale.codepage, text.data(), text.size(), converted,
             &length);
    // The width of 0 leaves the padding to the next line, which counts the bytes before the
    // conversion. UCS-2 has two for a character, so 3 characters count as 6 columns, whatever
    // their length in the client's code page.
    appendRaw(line, {converted, length}, 0);
    pad(line, text.size(), width);
}

void localisePoint(char* number) {
    if (char* point = strchr(number, '.')) *point = clpbGlob.decimal_point;
}

template <typename Field>
auto valueOf(const sqlvar& column) {
    return reinterpret_cast<const Field*>(column.sqldata)->get();
}

void appendFloat(TextWriter& line, const sqlvar& column, uint32_t width) {
    // A four-byte value is widened to a double, which is exact, so both sizes share one conversion
    // to text.
    be64 value = column.sqllen == sizeof(float)
                     ? std::bit_cast<uint64_t>(double{std::bit_cast<float>(valueOf<be32>(column))})
                     : valueOf<be64>(column);
    char text[kFloatTextSize];
    sqlrxf2a(&value, kFloatDigits, text);
    localisePoint(text);
    appendRight(line, text, width);
}

void appendDecimal(TextWriter& line, const sqlvar& column, uint32_t width) {
    char text[kDecimalTextSize];
    sqlrxd2a(column.sqldata, text, precisionOf(column), scaleOf(column));
    char sign = text[0] == '-' ? '-' : ' ';
    // The first character is the place of the sign. Zeros are dropped only while another digit
    // follows, so one stays before the point, and the sign then goes directly in front: "-000.50"
    // becomes "-0.50".
    char* digits = text + 1;
    while (digits[0] == '0' && isDigit(digits[1])) ++digits;
    localisePoint(digits);
    *--digits = sign;
    appendRight(line, digits, width);
}

/// Up to `limit` bytes of a string value.
std::string_view stringOf(const sqlvar& column, const ValueShape& shape, uint32_t limit) {
    size_t size = std::min(shape.capacity, limit);
    // A varying value starts with its length, high byte first, counted in units: the prefix 00 05
    // with a unit of 2 means 10 bytes. The product is taken in 64 bits and then held to the
    // capacity and the limit.
    if (shape.prefix != 0) {
        uint64_t units = 0;
        for (uint8_t byte : Bytes(column.sqldata, shape.prefix)) units = units << 8 | byte;
        size = std::min<uint64_t>(size, units * shape.unit);
    }
    return asText({column.sqldata + shape.prefix, size});
}

void appendValue(TextWriter& line, const sqlvar& column, const ValueShape& shape,
                 const clp_colpos& position) {
    uint32_t width = position.width;
    // The indicator is looked at before the data, which has no meaning for a null. The dash stands
    // on the side where the column's values stand.
    if (isNullable(column) && *column.sqlind < 0) {
        return (isNumber(shape.kind) ? appendRight : appendLeft)(line, kNullText, width);
    }
    // Each byte takes two digits beside the frame of x and two quotes: a width of 11 leaves room
    // for 4 bytes. The width must not be below kHexFrame, as the subtraction is unsigned.
    if (isShownInHex(shape.kind, position)) {
        return clp_format_hexcol(line, width,
                                 asBytes(stringOf(column, shape, (width - kHexFrame) / 2)));
    }
    switch (shape.kind) {
        case ValueKind::integer:
            return appendRight(line, NumberText(valueOf<sbe32>(column)), width);
        case ValueKind::smallint:
            return appendRight(line, NumberText(valueOf<sbe16>(column)), width);
        case ValueKind::decimal: return appendDecimal(line, column, width);
        case ValueKind::floating: return appendFloat(line, column, width);
        case ValueKind::character:
        case ValueKind::clob: return appendClientText(line, stringOf(column, shape, width), width);
        case ValueKind::graphic: return appendGraphic(line, stringOf(column, shape, width), width);
        case ValueKind::blob: return appendRaw(line, stringOf(column, shape, width), width);
        case ValueKind::fileName:
            return appendLeft(line, slice(fileNameOf(column), 0, width), width);
        case ValueKind::plainText:
        case ValueKind::unknown: return appendLeft(line, stringOf(column, shape, width), width);
    }
}

}  // namespace

void clp_format_hexcol(TextWriter& line, uint32_t width, Bytes data) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    line.append("x'");
    for (uint8_t byte : data) line.append(kDigits[byte >> 4]).append(kDigits[byte & 0xF]);
    pad(line.append('\''), 2 * data.size() + kHexFrame, width);
}

int clp_print_colnames(const clp_colpos* layout, const sqlda* area, short ncols) {
    int result = sendFields(ncols, [&](TextWriter& line, int i) {
        appendClientText(line, nameText(area->sqlvar[i].sqlname), layout[i].width);
    });
    if (result != kGoOn) return result;
    // Reached only when the names went out; a failure there is returned without sending the
    // dashes.
    return sendFields(ncols, [&](TextWriter& line, int i) { line.append('-', layout[i].width); });
}

int clp_print_fetch_row(const clp_colpos* layout, const sqlda* area, short ncols) {
    return sendFields(ncols, [&](TextWriter& line, int i) {
        appendValue(line, area->sqlvar[i], shapeOf(*area, i), layout[i]);
    });
}
