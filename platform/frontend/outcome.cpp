// Errors and warnings as the user reads them: the code, the SQLSTATE when there is one, the text.
#include "outcome.h"

#include "conversation.h"
#include "vek/messages.h"
#include "vek/sqlcodes.h"

std::string textOf(const sqlca& ca, const char* catalog) {
    char text[1024];
    sqlaintp_api(text, sizeof text, 0, catalog, &ca);
    return std::string(trimRight(text, "\n"));
}

bool report(const sqlca& outcome, std::string_view text) {
    int32_t code = outcome.sqlcode;
    if (code == 0 || code == sqlcode::kNoMoreRows) return true;

    std::string heading = (code < 0 ? "error " : "warning ") + std::to_string(code);
    std::string_view state = trim(fieldText(outcome.sqlstate));
    if (!state.empty() && state != "00000") heading.append(" (SQLSTATE ").append(state) += ')';
    complain(heading + ": " + (text.empty() ? textOf(outcome) : std::string(text)));
    return code > 0;
}
