// Moves a fetched value into the application's variable. Texts go into any text type; every other
// value only into a variable of its own type and length.
#include <algorithm>
#include <cstring>

#include "vek/server_requests.h"

namespace {

// A negative length counts as 0; converted straight to size_t it would become a huge size.
size_t lengthOf(const sqlvar& column) { return std::max<int16_t>(column.sqllen, 0); }

bool isVarying(int type) { return type == sqltype::kVarchar || type == sqltype::kLongVarchar; }

// Dates, times and timestamps are handled as fixed-length character fields. A terminated string is
// not listed, because it is accepted only as a target.
bool isText(int type) {
    return isVarying(type) || type == sqltype::kChar || type == sqltype::kDate ||
           type == sqltype::kTime || type == sqltype::kTimestamp;
}

/// 0 for a type that is no number.
size_t numberSize(const sqlvar& column) {
    switch (baseType(column)) {
        case sqltype::kSmallint:
        case sqltype::kInteger:
        case sqltype::kFloat: return lengthOf(column);
        // Two digits to a byte, with a half byte for the sign: precision 5 takes 3 bytes,
        // precision 6 takes 4.
        case sqltype::kDecimal: return precisionOf(column) / 2 + 1;
        default: return 0;
    }
}

std::string_view textOf(const sqlvar& column) {
    if (!isVarying(baseType(column))) return asText({column.sqldata, lengthOf(column)});
    // A varying value starts with a two-byte big-endian length that sqllen does not count.
    ByteReader value({column.sqldata, sizeof(be16) + lengthOf(column)});
    return asText(value.take(value.read<be16>()));
}

/// Returns false when the text had to be cut.
bool storeText(std::string_view text, const sqlvar& to) {
    std::span field(reinterpret_cast<char*>(to.sqldata), lengthOf(to));
    if (baseType(to) == sqltype::kTerminatedString) return copyText(field, text);
    if (!isVarying(baseType(to))) return padText(field, text);
    // The prefix gets the length actually stored: "abcde" into a VARCHAR(3) stores 3 and "abc",
    // and the result is false because 3 is not 5.
    be16 length = copyBytes({to.sqldata + sizeof(be16), lengthOf(to)}, asBytes(text));
    memcpy(to.sqldata, &length, sizeof length);
    return length == text.size();
}

void report(sqlca* ca, int32_t code, const sqlvar& column) {
    *ca = makeOutcome(code, {slice(fieldText(column.sqlname.data), 0, column.sqlname.length)});
}

}  // namespace

// `*ca` is written only when there is something to report, so a plain success leaves the caller's
// outcome untouched.
void sqlrxext(const SQLRXNLS* /*context*/, const sqlvar* from, const sqlvar* to, void*, sqlca* ca,
              void*) {
    bool isNull = isNullable(*from) && *from->sqlind < 0;
    if (isNullable(*to) && to->sqlind) {
        *to->sqlind = isNull ? -1 : 0;
    } else if (isNull) {
        report(ca, sqlcode::kNullWithoutIndicator, *from);
    }
    // For a null the variable's data keeps its old contents.
    if (isNull) return;

    int type = baseType(*to);
    if (isText(baseType(*from)) && (isText(type) || type == sqltype::kTerminatedString)) {
        // A cut text is still stored, as far as it fits.
        if (!storeText(textOf(*from), *to)) report(ca, sqlcode::kValueCut, *from);
    } else if (type == baseType(*from) && to->sqllen == from->sqllen && numberSize(*to) != 0) {
        // Equal sqllen means equal precision and scale for decimals, so the bytes can be copied
        // unconverted. Types without a number size, such as large objects, are refused below.
        memcpy(to->sqldata, from->sqldata, numberSize(*to));
    } else {
        *ca = makeOutcome(sqlcode::kNotAvailable, {"A conversion between these types"});
    }
}
