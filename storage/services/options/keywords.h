// Recognising one option keyword, checking its value and storing it in the option record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "services/options/option_lists.h"
#include "services/return_codes.h"
#include "services/words.h"

enum class OptionSource { systemFile = 2, userFile, inclExclFile };

/// The kind of file whose keywords poValidateOption() accepts.
inline OptionSource ValidMode = OptionSource::userFile;

/// Set once a DOMAIN value has held the word ALL-LOCAL.
inline bool gotAllLocal = false;

/// Applies one option and returns 0 or an option code. `token` holds the upper-cased keyword; the
/// values are read into it from `rest`, the line after the keyword, so that after a failure it
/// holds the one that failed. A `rest` that would not fit `token`, or a line buffer, is a bad
/// value.
int poValidateOption(const char* rest, std::span<char> token, uint32_t lineNumber);

/// The value of an INCLUDE statement (a pattern and perhaps a class) and of an EXCLUDE statement,
/// whatever the source in force. The arguments are those of poValidateOption().
int poAddInclude(const char* rest, std::span<char> token, uint32_t lineNumber);
int poAddExclude(const char* rest, std::span<char> token, IncExclScope scope = IncExclScope::all);
