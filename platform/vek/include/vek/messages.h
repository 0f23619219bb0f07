// Message texts by number, from the catalogs in share/vek/ (or in the directory VEK_MESSAGES).
#pragma once

#include <cstdint>

#include "common/endian.h"
#include "vek/sqlca.h"

#pragma pack(push, 1)
/// A message token; the text needs no terminator.
struct sqlags_string {
    be16 length;
    const char* text;
};
#pragma pack(pop)

extern "C" {

/// Puts a message number and its tokens into the area; `sqlerrp` and `sqlstate` stay. What exceeds
/// the 70 bytes of `sqlerrmc` is cut there, but the library keeps the tokens of the latest call
/// whole, and sqlaintp_api uses those when it is given that area.
int sqlage_prepare_sqlca(sqlca* ca, int tokenCount, int32_t message, const sqlags_string* tokens);

/// Writes the text of the area's message with its tokens, terminated and cut to `size`. Unless
/// `width` is 0, longer lines are broken at blanks. Returns the length; when the catalog lacks the
/// message, a line that gives its number and tokens is written and the result is negative.
int sqlaintp_api(char* text, int size, int width, const char* catalog, const sqlca* ca);

}  // extern "C"
