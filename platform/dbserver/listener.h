// The server's main process: it takes callers and gives each a process of its own.
#pragma once

#include <string>

/// Prints "ready" and serves until SIGTERM, SIGINT or SIGHUP, which end all conversations too.
/// Returns false, with errno set, when it cannot listen.
bool listenAndServe(const std::string& directory, const std::string& luName);
