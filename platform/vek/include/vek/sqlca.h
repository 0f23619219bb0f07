// The SQL communication area: the outcome of every database call, and part of every reply.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/endian.h"
#include "common/text.h"

struct sqlca {
    char sqlcaid[8];
    sbe32 sqlcabc;  ///< size of this record
    sbe32 sqlcode;  ///< 0 success, positive a warning, negative an error
    sbe16 sqlerrml;
    char sqlerrmc[70];  ///< message tokens, separated by kTokenSeparator
    char sqlerrp[8];    ///< product signature of the server, or the module that failed
    sbe32 sqlerrd[6];
    char sqlwarn[11];
    char sqlstate[5];
};
static_assert(sizeof(sqlca) == 136 && offsetof(sqlca, sqlerrp) == 88);

inline constexpr char kTokenSeparator = '\xFF';

/// An area that reports `sqlcode` and nothing else.
inline sqlca makeSqlca(int32_t sqlcode = 0) {
    sqlca ca{};
    padText(ca.sqlcaid, "SQLCA");
    ca.sqlcabc = sizeof ca;
    ca.sqlcode = sqlcode;
    padText(ca.sqlerrp, "");
    padText(ca.sqlwarn, "");
    padText(ca.sqlstate, sqlcode == 0 ? "00000" : "");
    return ca;
}

/// Token `index` (from 0) of the area; empty when it has fewer.
inline std::string_view sqlcaToken(const sqlca& ca, size_t index) {
    std::string_view rest(ca.sqlerrmc, sizeof ca.sqlerrmc);
    rest = slice(rest, 0, ca.sqlerrml > 0 ? ca.sqlerrml.get() : 0);
    for (; index > 0; --index) rest = slice(slice(rest, rest.find(kTokenSeparator)), 1);
    return slice(rest, 0, rest.find(kTokenSeparator));
}
