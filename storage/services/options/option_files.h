// Filling the option record, in this order: the environment, the user options file, whatever the
// application adds (keywords.h), and the system options file with its include-exclude file.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "services/return_codes.h"

inline constexpr char kDefaultInstallDir[] = "/usr/varn";
inline constexpr char kRepositoryName[] = "vrcameng.txt";

/// Where the reading stopped, for the caller's message. The texts are never null and hold until
/// the next options file is read.
struct OptionPlace {
    uint32_t lineNumber = 0;
    const char* token = "";  ///< the keyword when it is unknown, else the value that failed
    const char* line = "";
    const char* fileName = "";
};

/// Sets the install directory and the paths of the repository and the error log from VRNI_DIR and
/// VRNI_LOG. A path that does not fit gives rc::kOptionBadValue and leaves all four empty.
[[nodiscard]] int poEnvVarInit();

/// Resets the record and reads the user options file, which may be missing unless VRNI_CONFIG
/// names it. Keywords that are validated afterwards count as user options.
int poProcUserOptions(OptionPlace& place);

/// Reads the global lines and the server's stanza of the system options file, then the
/// include-exclude file that it names, and completes the domain.
int poProcSysOptions(OptionPlace& place);

/// Joins a directory and a name; an empty directory gets no delimiter. Returns false, and an empty
/// result, when the path does not fit.
bool Build_Full_Name(std::string_view directory, std::string_view name, std::string_view delimiter,
                     std::span<char> result);
