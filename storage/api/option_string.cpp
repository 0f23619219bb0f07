// The option string of vrnInit: tokens of the form -keyword or -keyword=value.
#include "api/configuration.h"
#include "common/text.h"
#include "services/options/keywords.h"
#include "services/trace_settings.h"
#include "services/words.h"

namespace {

constexpr std::string_view kQuotes = "'\"";
constexpr size_t kNoTraceMinimum = 3;

bool isWhite(char c) { return kWhiteSpace.find(c) != std::string_view::npos; }
bool isQuote(char c) { return kQuotes.find(c) != std::string_view::npos; }

std::string_view skipWhite(std::string_view text) {
    return slice(text, text.find_first_not_of(kWhiteSpace));
}

// White space inside quotes counts too; the surplus tokens come out empty.
size_t countTokens(std::string_view text) {
    size_t count = 1;
    for (size_t i = 1; i < text.size(); ++i) count += isWhite(text[i]) && !isWhite(text[i - 1]);
    return count;
}

// A token ends at white space, or with the quote that closes a quoted stretch.
size_t tokenLength(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (isWhite(text[i])) return i;
        if (!isQuote(text[i])) continue;
        size_t close = i == 0 ? 0 : text.find(text[i], i + 1);
        return close == std::string_view::npos ? text.size() : close + 1;
    }
    return text.size();
}

int applyToken(std::string_view token, OptionStringFlags& flags) {
    std::string_view setting = slice(token, 1);  // after the mark, whatever that is
    std::string_view name = slice(setting, 0, setting.find('='));
    char keyword[kOptionLineSize];
    char quotedValue[kOptionLineSize];
    if (!copyText(keyword, name) || !copyText(quotedValue, slice(setting, name.size() + 1))) {
        return VRN_RC_BAD_OPTION_VALUE;
    }
    StrUpper(keyword);

    char value[kOptionLineSize];
    const char* cursor = quotedValue;
    if (int code = GetQuotedToken(cursor, value)) return code;

    if (Abbrev(keyword, "NOTRACE", kNoTraceMinimum)) {
        flags.noTrace = true;
        trReset();
        return VRN_RC_OK;
    }
    if (std::string_view(keyword) == "VEKPINE") return VRN_RC_OK;
    return poValidateOption(value, keyword, 0) == 0 ? VRN_RC_OK : VRN_RC_BAD_OPTION_VALUE;
}

}  // namespace

int readOptionString(const char* text, OptionStringFlags& flags) {
    std::string_view rest = skipWhite(text);
    for (size_t left = countTokens(rest); left > 0 && !rest.empty(); --left) {
        size_t length = tokenLength(rest);
        if (int code = applyToken(slice(rest, 0, length), flags)) return code;
        rest = skipWhite(slice(rest, length));
    }
    return VRN_RC_OK;
}
