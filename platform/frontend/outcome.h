// Putting the outcome of a command into words.
#pragma once

#include <string>

#include "vek/sqlca.h"

/// The text of an area's message, from the catalog of SQLCODEs unless another is named.
std::string textOf(const sqlca& ca, const char* catalog = "veksql.mo");

/// Prints an error or a warning on standard error, and returns false for an error. A text given
/// takes the place of the catalog's.
bool report(const sqlca& outcome, std::string_view text = {});
