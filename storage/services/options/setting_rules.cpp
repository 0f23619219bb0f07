// The single settings whose values follow a rule of their own.
#include <algorithm>
#include <cctype>

#include "common/text.h"
#include "messages/options.h"
#include "services/local_format.h"
#include "services/message_output.h"
#include "services/options/option_files.h"
#include "services/options/own_rules.h"
#include "services/return_codes.h"
#include "services/trace_settings.h"
#include "services/words.h"

using namespace rule;

namespace {

constexpr int kSmallestTraceKilobytes = 10;
constexpr int kLargestTraceKilobytes = 10000;
constexpr int kLargestSendKilobytes = 32;

int acceptedIf(bool condition) { return condition ? rc::kOk : rc::kOptionBadValue; }

// "NO", or a number of days and perhaps an "S".
int readRetention(OptionValue& line, LogRetention& retention) {
    CommaList list(line, 1);
    OptionValue& value = list.value;
    if (!list.fits) return rc::kOptionBadValue;

    int64_t days = 0;
    bool inRange = nextNumber(value, 0, kKeepAllDays - 1, 0, days);
    if (isalpha(static_cast<unsigned char>(value.token[0]))) {
        StrUpper(value.token.data());
        if (value.token[0] != 'N') return rc::kOptionBadValue;
        retention.days = kKeepAllDays;
        return rc::kOk;
    }
    if (!isDigit(value.token[0]) || !inRange) return rc::kOptionBadValue;
    retention.days = days;
    nextToken(value, kUpper);
    if (value.token[0] == 'S') retention.mode = RetentionMode::save;
    return rc::kOk;
}

int readFormat(OptionValue& value, bool (*select)(int), bool& chosen) {
    int64_t format = 0;
    if (!nextNumber(value, 1, INT32_MAX, 0, format) || !select(format)) return rc::kOptionBadValue;
    chosen = true;
    return rc::kOk;
}

int readCommand(OptionValue& value, std::span<char> command) {
    if (int result = nextToken(value, kQuoted)) return result;
    std::string_view token = fieldText(value.token);
    if (token.size() >= command.size()) return rc::kOptionBadValue;
    if (token.empty()) {
        options.schedCmdCleared = toggle::kOn;
    } else {
        padText(command, token, '\0');
    }
    return rc::kOk;
}

}  // namespace

CommaList::CommaList(const OptionValue& line, size_t commas)
    : value{text, line.token, line.lineNumber}, fits(copyText(text, line.rest)) {
    for (char* comma = strchr(text, ','); comma && commas-- > 0; comma = strchr(comma, ',')) {
        *comma = ' ';
    }
}

std::string_view restOfLine(const OptionValue& value) {
    std::string_view rest = value.rest;
    return slice(rest, rest.find_first_not_of(kWhiteSpace));
}

int readTraceFlags(OptionValue& value) {
    CommaList list(value);
    return acceptedIf(list.fits && trEnable(list.text) == 0);
}

int readTestFlags(OptionValue& value) {
    CommaList list(value);
    return acceptedIf(list.fits && trProcTestFlags(list.text) == 0);
}

int readTraceFile(OptionValue& value) { return acceptedIf(trBegin(value.rest) == 0); }

int readTraceMax(OptionValue& value) {
    int64_t kilobytes = 0;
    if (!nextNumber(value, 0, kLargestTraceKilobytes, kDigits, kilobytes) ||
        (kilobytes > 0 && kilobytes < kSmallestTraceKilobytes)) {
        return rc::kOptionBadValue;
    }
    options.traceMax = kilobytes * kBytesPerKilobyte;
    if (kilobytes > 0) trMaxLen(kilobytes);
    return rc::kOk;
}

// Every count within the send buffer must fit a signed 16-bit number.
int readTcpBuffSize(OptionValue& value) {
    int64_t kilobytes = 0;
    if (!nextNumber(value, 1, kLargestSendKilobytes, 0, kilobytes)) return rc::kOptionBadValue;
    options.tcpBuffSize = std::min<int64_t>(kilobytes * kBytesPerKilobyte, INT16_MAX);
    return rc::kOk;
}

int readSchedLogRetention(OptionValue& value) {
    return readRetention(value, options.schedLogRetention);
}

int readErrorLogRetention(OptionValue& value) {
    return readRetention(value, options.errorLogRetention);
}

int readDateFormat(OptionValue& value) { return readFormat(value, selectDateFormat, date_flag); }
int readTimeFormat(OptionValue& value) { return readFormat(value, selectTimeFormat, time_flag); }

int readNumberFormat(OptionValue& value) {
    return readFormat(value, selectNumberFormat, number_flag);
}

// A name from the user's side wins over the system file's.
int readNodeName(OptionValue& value) {
    char name[sizeof options.nodeName] = {};
    if (int result = readText(value, text(name, kUpper))) return result;

    if (ValidMode == OptionSource::userFile) {
        options.nodeFromUserFile = toggle::kOn;
        if (fieldText(name) == options.nodeName) return rc::kOptionSameNodeName;
    } else if (options.nodeFromUserFile) {
        return rc::kOk;
    }
    padText(options.nodeName, name, '\0');
    return rc::kOk;
}

int readDirMc(OptionValue& value) {
    nextToken(value, kUpper);
    return poReplaceText(options.dirMcName, fieldText(value.token));
}

int readPreSchedule(OptionValue& value, bool wait) {
    options.preSchedWait = wait;
    return readCommand(value, options.preScheduleCmd);
}

int readPostSchedule(OptionValue& value, bool wait) {
    options.postSchedWait = wait;
    return readCommand(value, options.postScheduleCmd);
}

// A name that cannot be used is reported, but does not fail the file.
int readSchedLogName(OptionValue& value) {
    int result = readText(value, text(options.schedLogName, kQuoted));
    if (result != rc::kOptionBadValue) return result;
    nlprintf(msg::kBadSchedLogName, fieldText(value.token));
    nlprintf(msg::kUsualSchedLogName, "vrnsched.log");
    return rc::kOk;
}

int readLanguage(OptionValue& value) {
    if (int result = nextToken(value, kQuoted)) return result;
    StrLower(value.token.data());
    return acceptedIf(
        fieldText(value.token) == "ameng" &&
        Build_Full_Name(options.installDir, kRepositoryName, "/", options.repositoryPath));
}

int readInclExclFile(OptionValue& value) {
    std::string_view name = restOfLine(value);
    return name.empty() ? rc::kOk : poReplaceText(options.inclExclFile, name);
}

int readMailProg(OptionValue& value) {
    std::string_view command = restOfLine(value);
    if (command.empty()) return rc::kOk;
    if (command[0] != '/' || command.size() >= sizeof options.mailProg) return rc::kOptionBadValue;
    padText(options.mailProg, command, '\0');
    return rc::kOk;
}
