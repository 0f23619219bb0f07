// The keywords whose values follow a rule of their own. Each reader returns 0 or an option code.
#pragma once

#include "services/options/value_rules.h"

/// A value whose commas, or the first `commas` of them, count as blanks.
struct CommaList {
    char text[kOptionLineSize];
    OptionValue value;
    bool fits;

    explicit CommaList(const OptionValue& line, size_t commas = SIZE_MAX);
    CommaList(const CommaList&) = delete;
};

/// The rest of the line without its leading white space.
std::string_view restOfLine(const OptionValue& value);

// Single settings.
int readTraceFlags(OptionValue& value);
int readTestFlags(OptionValue& value);
int readTraceFile(OptionValue& value);
int readTraceMax(OptionValue& value);
int readTcpBuffSize(OptionValue& value);
int readSchedLogRetention(OptionValue& value);
int readErrorLogRetention(OptionValue& value);
int readDateFormat(OptionValue& value);
int readTimeFormat(OptionValue& value);
int readNumberFormat(OptionValue& value);
int readNodeName(OptionValue& value);
int readDirMc(OptionValue& value);
int readPreSchedule(OptionValue& value, bool wait);
int readPostSchedule(OptionValue& value, bool wait);
int readSchedLogName(OptionValue& value);
int readLanguage(OptionValue& value);
int readInclExclFile(OptionValue& value);
int readMailProg(OptionValue& value);

// Lists.
int readInclude(OptionValue& value);
int readExclude(OptionValue& value, IncExclScope scope);
int readDomain(OptionValue& value);
int readVirtualMountPoints(OptionValue& value);
int readAutoMounts(OptionValue& value);
int readGroups(OptionValue& value);
int readUsers(OptionValue& value);
