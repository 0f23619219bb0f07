// Values between the engine's form and the form in which they travel.
#pragma once

#include <string>
#include <vector>

#include "wire.h"

/// Appends the query's current row in the types of `columns`. A value that does not fit its type
/// fails the row; only a text is cut and a decimal rounded instead, with a warning.
Outcome putRow(std::string& out, sqlite3_stmt* query, const std::vector<Column>& columns);

/// Gives the statement's parameters the client's values.
Outcome bindInputs(sqlite3_stmt* statement, const std::vector<InputValue>& inputs);

/// Whether the variables that a client describes could give the statement its parameters.
Outcome checkInputs(sqlite3_stmt* statement, const std::vector<InputValue>& inputs);
