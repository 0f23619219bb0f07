// Names as SQL identifiers.

#include "vek/admin_statistics.h"
#include "vek/country.h"

uint32_t sqlurgds(void*, void*, void*) {
    sqlo_country_code code{};
    sqlogetcpcc(&code);
    return code.codepage;
}

// No code page of this library has a double quote inside a multi-byte character.
int sqlurdel(uint32_t, size_t room, size_t length, const char* name, char* identifier,
             int delimit) {
    TextWriter out({identifier, room + 1});
    size_t quotes = delimit != 0 ? 1 : 0;
    out.append('"', quotes);
    for (char c : std::string_view(name, length)) out.append(c, c == '"' ? 1 + quotes : 1);
    out.append('"', quotes);
    if (out.ok()) return 0;
    identifier[0] = '\0';
    return sqlo::kBadArgument;
}
