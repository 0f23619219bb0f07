// The commands that the front end offers.
#pragma once

#include <string_view>

/// What lasts from one command to the next.
struct Settings {
    bool autocommit = true;
    bool readsInput = false;  ///< more commands may follow in this process
    bool finished = false;
    bool terminated = false;  ///< the back end has ended too
};

/// Runs a command and prints its outcome; false when it failed.
bool runCommand(std::string_view command, Settings& settings);

/// Rolls back changes that are not committed, which is a failure.
bool undoUnfinishedWork();

/// Lists the commands.
void printCommands();
