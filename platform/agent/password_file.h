// The passwords that the agent keeps, in a file beside its program that only root can open.
#pragma once

#include <span>
#include <string_view>

#include "session/session.h"

/// Opens the file, and creates it if need be. Returns its descriptor, or -1 when anyone but root
/// could have put it there or can read it. Unless the caller is root, it is open for reading only.
int openPasswordFile();

/// A password is kept for a node at one server, and offered to no other: whoever plays the server
/// could test guesses against the sign-on. False when there is none.
bool findPassword(const Session& session, std::span<char> password);

/// False when the file cannot be written.
bool keepPassword(const Session& session, std::string_view password);
