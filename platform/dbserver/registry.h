// The server's directory: a file <NAME>.db for each database, and registry.sqlite with the users
// and the bound packages. A password is kept only as a salted derived key.
#pragma once

#include <string>
#include <string_view>

#include "engine.h"

/// Users and databases are named by one to eight capitals, digits and underscores.
bool isValidName(std::string_view name);

std::string databasePath(const std::string& directory, const std::string& name);

/// Makes the directory and the registry if they are missing. Null after a failure.
Database openRegistry(const std::string& directory);

Outcome setPassword(sqlite3* registry, const std::string& user, const std::string& password);
bool isRightPassword(sqlite3* registry, const std::string& user, const std::string& password);
