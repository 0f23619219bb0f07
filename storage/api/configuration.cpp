// Starting the services, and the options files that they read.
#include "api/configuration.h"

#include "messages/api.h"
#include "services/error_log.h"
#include "services/message_output.h"
#include "services/options.h"

namespace {

constexpr unsigned kMessagesToCache = 10;

struct Translation {
    int optionCode;
    int apiCode;
};

constexpr Translation kTranslations[] = {
    {rc::kOptionDomainNoMemory, VRN_RC_NO_MEMORY},
    {rc::kOptionFileUnreadable, VRN_RC_NO_USER_OPTIONS},
    {rc::kOptionUnknownKeyword, VRN_RC_UNKNOWN_KEYWORD},
    {rc::kOptionBadValue, VRN_RC_BAD_OPTION_VALUE},
    {rc::kOptionNoMemory, VRN_RC_NO_MEMORY},
    {rc::kOptionPatternTooComplex, VRN_RC_LONG_PATTERN},
    {rc::kOptionPatternIncomplete, VRN_RC_UNFINISHED_PATTERN},
    {rc::kOptionNoSeparatorAfterDots, VRN_RC_DOTS_NEED_SLASH_AFTER},
    {rc::kOptionNoSeparatorBeforeDots, VRN_RC_DOTS_NEED_SLASH_BEFORE},
    {rc::kOptionNoServerStanza, VRN_RC_NO_SERVER_STANZA},
    {rc::kOptionNoServerAddress, VRN_RC_NO_SERVER_ADDRESS},
    {rc::kOptionSameNodeName, VRN_RC_REDUNDANT_NODE_NAME},
    {rc::kOptionBadQuote, VRN_RC_BAD_QUOTE},
};

}  // namespace

int TranslateRC(int code) {
    for (const Translation& row : kTranslations) {
        if (row.optionCode == code) return row.apiCode;
    }
    return code;
}

int reportOption(int code, const OptionPlace& place) {
    if (code == rc::kOptionUnknownKeyword || code == rc::kOptionBadValue) {
        nlprintf(msg::kOptionRefused, place.token, place.fileName, place.lineNumber, place.line);
    }
    return TranslateRC(code);
}

int readEnvironment() { return TranslateRC(poEnvVarInit()); }

int openMessages() {
    for (OutputHook& hook : NLS_OUT_ARRAY) hook = LogMsg;
    return nlinit(options.repositoryPath, kMessagesToCache, options.errorLogPath);
}

int readUserOptions() {
    OptionPlace place;
    int code = poProcUserOptions(place);
    return reportOption(code, place);
}

int readSystemOptions() {
    OptionPlace place;
    int code = poProcSysOptions(place);
    return code == rc::kOptionFileUnreadable ? VRN_RC_NO_SYSTEM_OPTIONS : reportOption(code, place);
}
