// Where a session's settings come from, in the order in which they are read. Each step returns a
// code of the API, and logs the line that it refuses.
#pragma once

#include "api/anchor.h"
#include "services/options/option_files.h"

int readEnvironment();

/// Opens the message repository and sends the services' own complaints to the error log.
int openMessages();

int readUserOptions();

/// The application's configuration file and the include-exclude file that it names.
int readConfigFile(const char* path);

int readOptionString(const char* text, OptionStringFlags& flags);

int readSystemOptions();

/// The API's code for a code of the option processor; any other passes unchanged.
int TranslateRC(int code);

/// TranslateRC, after logging where an unknown keyword or a bad value stands.
int reportOption(int code, const OptionPlace& place);
