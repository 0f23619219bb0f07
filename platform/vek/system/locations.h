// Where the library finds its companions: the drivers beside it, the catalogs in ../share/vek.
#pragma once

#include <string>
#include <string_view>

/// The absolute path of `name`, taken relative to the directory that holds this library.
std::string besideLibrary(std::string_view name);
