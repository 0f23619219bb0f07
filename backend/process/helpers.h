// Small routines that handlers of every kind share.
#pragma once

#include <span>
#include <string_view>

#include "backend/process/state.h"
#include "common/text.h"

inline constexpr size_t kAliasSize = 9;
inline constexpr size_t kPasswordSize = 19;
/// The room of a text that ends its parameter block.
inline constexpr size_t kLastTextSize = 1024;

/// The library reads a text up to its terminator, so a handler refuses a command that lacks one.
template <typename... Fields>
bool allTerminated(const Fields&... fields) {
    return (isTerminated(fields) && ...);
}

/// Changes the working directory; 0 done, 1 failed. There are no drives on this platform.
int clp_chgcurdir(const char* drive, const char* path);

/// Goes back to "/" after a command that worked in the front end's directory, so that the process
/// keeps no directory busy, and hands `result` on. When that fails, the back end stops.
inline int leaveDirectory(int result) {
    return clp_chgcurdir(nullptr, "/") == 0 ? result : stopBackEnd();
}

/// The type of the server that the command's SQLCA names after a CONNECT or an ATTACH.
clp_srv_type clp_find_srv_type();

/// Overwrites each character of a password with a blank.
void blankPassword(std::span<char> field);

/// Tells whether the front end is going to ask for a password and send the command again.
bool passwordWillBeAsked();

/// Tells whether the client's code page is one whose characters differ in bytes and in columns.
bool isMultiByteClient();

/// The columns that a text takes on the screen.
int clp_find_width(std::string_view text, unsigned codepage);

enum class Strip { both = 0, leading = 1, trailing = 2 };

/// Strips blanks and tabs from the first `length` bytes: trailing ones become terminators, and the
/// result points behind the leading ones.
char* clp_strstrip(char* text, int length, Strip mode);

/// Cuts a text down to its first non-empty line, followed by a blank when that is asked for.
void clp_remove_newline(std::span<char> text, bool appendBlank);
