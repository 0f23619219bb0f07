// Directory, server type, passwords, display widths and text trimming.
#include "backend/process/helpers.h"

#include "backend/process/trace.h"
#include "common/text.h"
#include "vek/sqlcodes.h"

namespace {

constexpr TracePoint kDirectoryTrace = tracePoint(79);
constexpr uint8_t kChangeFailed = 2;

struct Product {
    std::string_view name;
    clp_srv_type type;
};

constexpr Product kProducts[] = {
    {"QVEK/PINE", clp_srv_type::pine},     {"QVEK/MIRA", clp_srv_type::mira},
    {"QMIRA DBM", clp_srv_type::mira},     {"QVEK/QUILL", clp_srv_type::quill},
    {"QVEK/BRANT", clp_srv_type::quill},   {"QVEK/KEM", clp_srv_type::quill},
    {"QVEK/GARNET", clp_srv_type::garnet},
};
constexpr size_t kProductToken = 4;

/// Opens a half-width character of the Japanese code page.
constexpr char kSingleShift = '\x8E';

bool isBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

int clp_chgcurdir(const char* /*drive*/, const char* path) {
    // The library's result survives only in the trace; callers such as leaveDirectory just compare
    // with 0.
    int result = sqlochdir(nullptr, path);
    if (result == 0) return 0;
    kDirectoryTrace.error(kChangeFailed, result);
    return 1;
}

clp_srv_type clp_find_srv_type() {
    std::string_view name = sqlcaToken(commandSqlca(), kProductToken);
    // Names must match in full, and several can share one type: QVEK/MIRA and QMIRA DBM both give
    // mira.
    for (const Product& product : kProducts) {
        if (product.name == name) return product.type;
    }
    return clp_srv_type::unknown;
}

// Only the characters before the terminator are overwritten, so the password's length remains.
void blankPassword(std::span<char> field) { padText(field.first(fieldText(field).size()), ""); }

bool passwordWillBeAsked() {
    return clpbGlob.cmdcb.pwprompt != 0 && commandSqlca().sqlcode == sqlcode::kPasswordNeeded;
}

bool isMultiByteClient() {
    uint32_t page = clpbGlob.locale.codepage;
    return page == codepage::kEucJapanese || page == codepage::kEucTaiwanese;
}

// Walks by whole characters, as the byte count does not give the columns. In the Japanese code
// page a letter, a half-width character and a kanji take 1 + 2 + 2 bytes but 1 + 1 + 2 = 4
// columns.
int clp_find_width(std::string_view text, unsigned codepage) {
    int columns = 0;
    for (size_t at = 0; at < text.size();) {
        int bytes = sqlo_CharWidth(&text[at], codepage);
        bool halfWidth = codepage == codepage::kEucJapanese && text[at] == kSingleShift;
        columns += bytes == 1 || halfWidth ? 1 : 2;
        at += bytes;
    }
    return columns;
}

// For "  ab  " with length 6 and Strip::both, `first` becomes 2, bytes 4 and 5 become terminators,
// and the result is `text + 2`, which reads "ab". The leading blanks stay in the buffer, so the
// caller must use the returned pointer.
char* clp_strstrip(char* text, int length, Strip mode) {
    int first = 0;
    if (mode != Strip::trailing) {
        while (first < length && isBlank(text[first])) ++first;
    }
    if (mode != Strip::leading) {
        while (length > 0 && isBlank(text[length - 1])) text[--length] = '\0';
    }
    return text + first;
}

void clp_remove_newline(std::span<char> text, bool appendBlank) {
    std::string_view line = fieldText(text);
    // Leading newlines go first; otherwise the search below would stop at position 0 and leave
    // nothing. "\n\nab\ncd" becomes "ab".
    line = slice(line, line.find_first_not_of('\n'));
    line = slice(line, 0, line.find('\n'));
    copyText(text, line);
    // The length is measured again because the copy has just moved the terminator.
    if (appendBlank && !line.empty()) copyText(text.subspan(fieldText(text).size()), " ");
}
