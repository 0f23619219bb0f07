// Where the library finds things: the drivers beside it, the catalogs in ../share/vek, and the
// directories that the environment names.
#pragma once

#include <string>
#include <string_view>

/// The absolute path of `name`, taken relative to the directory that holds this library.
std::string besideLibrary(std::string_view name);

/// The absolute form of a path that the environment gives. A relative one is taken from the
/// directory in which the process started, wherever it has gone since.
std::string fromStartDirectory(std::string_view path);
