/*
 * Turns SQLite values into the byte forms of the client's column types and back. Outward, putRow
 * hands columns to putValue, which writes the null indicator and then picks a writer by type,
 * adding to one growing buffer. Inward, bindInputs checks the count and hands each field to
 * bindValue, which picks the matching bind call. Both directions share one list of types and read
 * a decimal's precision and scale out of the column length.
 */
#include "values.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>

namespace {

constexpr uint8_t kRowFollows = 0;
constexpr uint8_t kPlusSign = 0xC;
constexpr uint8_t kMinusSign = 0xD;
constexpr uint8_t kOtherMinusSign = 0xB;

// A decimal's length holds the precision in its high byte and the scale in its low one: 0x0902 is
// nine digits, two of them behind the point, and packs into 9 / 2 + 1 = 5 bytes.
size_t precisionOf(const Column& column) { return column.length >> 8; }
size_t scaleOf(const Column& column) { return column.length & 0xFF; }
/// A packed decimal has two digits to a byte, and its sign in the place of one more at the end.
size_t packedSize(const Column& column) { return precisionOf(column) / 2 + 1; }

// SQLite drops the fraction when asked for an integer, so the result is compared with the float:
// 2.0 passes, while 2.5, read as 2, does not. Texts and blobs fail whatever they hold.
template <typename Integer>
int32_t putInteger(std::string& out, sqlite3_value* value, int kind, const Column& column) {
    int64_t number = sqlite3_value_int64(value);
    bool whole =
        kind == SQLITE_INTEGER ||
        (kind == SQLITE_FLOAT && static_cast<double>(number) == sqlite3_value_double(value));
    // Narrowing changes a number that is too large: 70000 becomes 4464 as int16_t and is refused.
    if (!whole || number != static_cast<Integer>(number) || column.length != sizeof(Integer)) {
        return sqlcode::kUnfitValue;
    }
    put(out, BigEndian<Integer>(number));
    return 0;
}

int32_t putFloat(std::string& out, double number, const Column& column) {
    if (column.length != sizeof number) return sqlcode::kUnfitValue;
    put(out, be64(std::bit_cast<uint64_t>(number)));
    return 0;
}

/// The shortest digits that stand for the number, rounded when more than `scale` follow the point.
std::string_view digitsOf(double number, size_t scale, std::span<char> room) {
    char* end = room.data() + room.size();
    std::string_view text(room.data(),
                          std::to_chars(room.data(), end, number, std::chars_format::fixed).ptr);
    // The slice begins at the point itself, hence the one more. With scale 2, 0.5 stays as it is,
    // and 1.006, whose slice has four characters, is printed again as 1.01.
    if (slice(text, text.find('.')).size() <= scale + 1) return text;
    return {room.data(),
            std::to_chars(room.data(), end, number, std::chars_format::fixed, scale).ptr};
}

/// The engine keeps a decimal as a binary fraction: with whatever places it was given, and with no
/// more than 15 digits that can be trusted.
bool isInexact(double stored, size_t digits, size_t scale) {
    constexpr double kNoise = 1e-4;  // of the last place; what binary arithmetic leaves behind
    if (digits > DBL_DIG) return true;
    double places = stored * std::pow(10, scale);
    // With scale 2, 12.345 gives 1234.5, half a place off, and is inexact; 12.34 passes. The
    // second term grows with the number as the spacing of doubles does, which is about 0.016 near
    // 1e14.
    return std::abs(places - std::round(places)) > kNoise + std::abs(places) * 2 * DBL_EPSILON;
}

int32_t putDecimal(std::string& out, sqlite3_value* value, int kind, const Column& column) {
    char room[1024];
    std::string_view text;
    if (kind == SQLITE_INTEGER) {
        text = {room, std::to_chars(room, std::end(room), sqlite3_value_int64(value)).ptr};
    } else if (double number = sqlite3_value_double(value); std::isfinite(number)) {
        text = digitsOf(number, scaleOf(column), room);
    }
    size_t point = text.find('.');
    std::string_view whole = slice(slice(text, 0, point), text.find_first_not_of("-0"));
    std::string_view fraction = slice(slice(text, point), 1);
    // The text is still empty here for a number that is not finite. Digits are counted after
    // rounding: with precision 5 and scale 2, 999.996 has become 1000.00, and 4 + 2 digits no
    // longer fit.
    if (text.empty() || whole.size() + scaleOf(column) > precisionOf(column)) {
        return sqlcode::kUnfitValue;
    }

    size_t start = out.size();
    size_t size = packedSize(column);
    out.append(size, '\0');
    // Counts half-bytes back from the sign. For 12.5 with precision 5 and scale 2, the size is 3
    // and the first place 6 - 1 - 2 - 2 = 1, which gives 01 25 0C. The check above keeps this from
    // going below zero, and places not written stay zero digits.
    size_t place = 2 * size - 1 - scaleOf(column) - whole.size();
    for (std::string_view part : {whole, fraction}) {
        for (char digit : part) {
            out[start + place / 2] |= (digit - '0') << (place % 2 == 0 ? 4 : 0);
            ++place;
        }
    }
    // A small negative number may have been rounded to -0.00, which is sent as plus.
    bool negative = text[0] == '-' && text.find_first_not_of("-0.") != std::string_view::npos;
    out.back() |= negative ? kMinusSign : kPlusSign;
    if (kind == SQLITE_INTEGER && scaleOf(column) == 0) return 0;
    size_t digits = whole.size() + fraction.size();
    return isInexact(sqlite3_value_double(value), digits, scaleOf(column)) ? sqlcode::kValueRounded
                                                                           : 0;
}

int32_t putText(std::string& out, sqlite3_value* value, const Column& column) {
    std::string_view text = textOf(value);
    std::string_view kept = wholeCharacters(text, column.length);
    if (column.type == sqltype::kVarchar || column.type == sqltype::kLongVarchar) {
        put(out, be16(kept.size()));
        out.append(kept);
    } else if (column.type == sqltype::kTerminatedString) {
        // The length counts the terminator, so zero leaves no room for it and would wrap in the
        // subtraction below.
        if (column.length == 0) return sqlcode::kUnfitValue;
        kept = text.substr(0, std::min<size_t>(text.find('\0'), column.length - 1));
        out.append(kept).append(1, '\0');
    } else {
        out.append(kept).append(column.length - kept.size(), ' ');
    }
    // Losing only trailing blanks is no cut: "abc  " in three bytes passes, while "abcd" gives the
    // warning.
    return trimRight(text.substr(kept.size())).empty() ? 0 : sqlcode::kValueCut;
}

/// The types in which values travel, to the client and from it.
bool travels(const Column& column) {
    switch (column.type) {
        case sqltype::kSmallint:
        case sqltype::kInteger:
        case sqltype::kFloat:
        case sqltype::kDecimal:
        case sqltype::kDate:
        case sqltype::kTime:
        case sqltype::kTimestamp:
        case sqltype::kChar:
        case sqltype::kVarchar:
        case sqltype::kLongVarchar:
        case sqltype::kTerminatedString: return true;
        default: return false;
    }
}

/// Returns the value's SQLCODE.
int32_t putValue(std::string& out, sqlite3_value* value, const Column& column) {
    // Read first, because SQLite's conversions may change the type that it reports for a value.
    int kind = sqlite3_value_type(value);
    // A nullable column is led by two bytes, -1 for null and 0 otherwise. Nothing follows a null.
    if (column.nullable) put(out, sbe16(kind == SQLITE_NULL ? -1 : 0));
    if (kind == SQLITE_NULL) return column.takesNull ? 0 : sqlcode::kNullWithoutIndicator;

    bool isNumber = kind == SQLITE_INTEGER || kind == SQLITE_FLOAT;
    if (!travels(column)) return sqlcode::kUnfitValue;
    switch (column.type) {
        case sqltype::kSmallint: return putInteger<int16_t>(out, value, kind, column);
        case sqltype::kInteger: return putInteger<int32_t>(out, value, kind, column);
        case sqltype::kFloat:
            // SQLite would turn a text such as "abc" into 0.0, so only values stored as numbers
            // are converted.
            return isNumber ? putFloat(out, sqlite3_value_double(value), column)
                            : sqlcode::kUnfitValue;
        case sqltype::kDecimal:
            return isNumber ? putDecimal(out, value, kind, column) : sqlcode::kUnfitValue;
        default: return putText(out, value, column);
    }
}

// Reverses putDecimal: 01 25 0C with scale 2 becomes the digits 01250 and then 01250e-2, bound as
// 12.5. With scale 0 the digits are bound as an exact integer if they fit 64 bits, otherwise as a
// double.
int bindDecimal(sqlite3_stmt* statement, int position, std::string_view bytes, size_t scale) {
    if (bytes.empty()) return SQLITE_MISMATCH;
    int sign = bytes.back() & 0xF;
    std::string text = sign == kMinusSign || sign == kOtherMinusSign ? "-" : "";
    for (size_t place = 0; place + 1 < 2 * bytes.size(); ++place) {
        // char may be signed, and 0x95 would then shift to a negative number; the mask leaves the
        // 9.
        text += static_cast<char>('0' + (bytes[place / 2] >> (place % 2 == 0 ? 4 : 0) & 0xF));
        if (!isDigit(text.back())) return SQLITE_MISMATCH;
    }
    int64_t whole = 0;
    if (scale == 0 &&
        std::from_chars(text.data(), text.data() + text.size(), whole).ec == std::errc{}) {
        return sqlite3_bind_int64(statement, position, whole);
    }
    // An exponent in place of a point keeps strtod independent of the locale's decimal point.
    text += "e-" + std::to_string(scale);
    return sqlite3_bind_double(statement, position, strtod(text.c_str(), nullptr));
}

int bindValue(sqlite3_stmt* statement, int position, const Column& column, std::string_view bytes) {
    // SQLite binds a null pointer as NULL, so an empty text gets a real address to stay a text.
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so they need not outlive this call.
    auto bindText = [&](std::string_view text) {
        return sqlite3_bind_text(statement, position, text.empty() ? "" : text.data(), text.size(),
                                 SQLITE_TRANSIENT);
    };
    if (!travels(column)) return SQLITE_MISMATCH;
    // A number comes in its whole width and a varying text in the length that its prefix gives:
    // anything else is a malformed request, whose missing bytes must not be taken for zeros.
    ByteReader reader(asBytes(bytes));
    auto width = [&](size_t size) { return bytes.size() == size; };
    switch (column.type) {
        case sqltype::kSmallint:
            if (!width(sizeof(sbe16))) return SQLITE_MISMATCH;
            return sqlite3_bind_int(statement, position, reader.read<sbe16>());
        case sqltype::kInteger:
            if (!width(sizeof(sbe32))) return SQLITE_MISMATCH;
            return sqlite3_bind_int(statement, position, reader.read<sbe32>());
        case sqltype::kFloat:
            if (!width(sizeof(double))) return SQLITE_MISMATCH;
            return sqlite3_bind_double(statement, position,
                                       std::bit_cast<double>(reader.read<be64>().get()));
        case sqltype::kDecimal:
            if (!width(packedSize(column))) return SQLITE_MISMATCH;
            return bindDecimal(statement, position, bytes, scaleOf(column));
        case sqltype::kVarchar:
        case sqltype::kLongVarchar:
            if (!width(sizeof(be16) + reader.read<be16>())) return SQLITE_MISMATCH;
            return bindText(slice(bytes, sizeof(be16)));
        case sqltype::kTerminatedString: return bindText(fieldText(bytes));
        default: return bindText(trimRight(bytes));  // a date, a time or a fixed-length text
    }
}

Outcome unusableValue(int position) {
    return {sqlcode::kBadStatement, "value " + std::to_string(position) + " is unusable"};
}

Outcome checkCount(sqlite3_stmt* statement, const std::vector<InputValue>& inputs) {
    // SQLite reports the highest parameter number, so a statement that uses only ?3 asks for three
    // values.
    if (inputs.size() == static_cast<size_t>(sqlite3_bind_parameter_count(statement))) return {};
    return {sqlcode::kBadStatement, "it needs one value for each of its parameters"};
}

}  // namespace

Outcome putRow(std::string& out, sqlite3_stmt* query, const std::vector<Column>& columns) {
    Outcome outcome;
    put(out, kRowFollows);
    // A warning does not end the row, and a later one takes its place. A failure ends it, with the
    // bytes written so far left in `out`.
    for (size_t i = 0; i < columns.size() && !outcome.failed(); ++i) {
        if (int32_t code = putValue(out, sqlite3_column_value(query, i), columns[i])) {
            outcome = {code, upperCase(sqlite3_column_name(query, i))};
        }
    }
    return outcome;
}

Outcome bindInputs(sqlite3_stmt* statement, const std::vector<InputValue>& inputs) {
    if (Outcome outcome = checkCount(statement, inputs); outcome.failed()) return outcome;
    int position = 0;
    for (const InputValue& input : inputs) {
        ++position;
        int result = input.bytes ? bindValue(statement, position, input.column, *input.bytes)
                                 : sqlite3_bind_null(statement, position);
        if (result != SQLITE_OK) return unusableValue(position);
    }
    return {};
}

Outcome checkInputs(sqlite3_stmt* statement, const std::vector<InputValue>& inputs) {
    if (Outcome outcome = checkCount(statement, inputs); outcome.failed()) return outcome;
    for (size_t i = 0; i < inputs.size(); ++i) {
        if (!travels(inputs[i].column)) return unusableValue(i + 1);
    }
    return {};
}
