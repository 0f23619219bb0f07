/*
 * Puts a shell script in front of the back end that records its process id and collects its
 * errors.
 */
#include "support/command_line.h"

#include <sys/stat.h>

CommandLine::CommandLine(std::string_view backEnd) {
    // Since exec keeps the shell's process id, the number written here is also the back end's.
    std::string wrapper = "#!/bin/sh\necho $$ >'" + records_.path("pid") + "'\nexec";
    for (const std::string& word : builtProgram(backEnd)) wrapper += " '" + word + "'";
    wrapper += " \"$@\" 2>>'" + records_.path("errors") + "'\n";
    require(chmod(records_.write("backend", wrapper).c_str(), 0700) == 0, "chmod");
}

// The leading 0 makes an absent or empty file read as 0.
pid_t CommandLine::backEnd() const { return std::stoi("0" + readFile(records_.path("pid"))); }
