// The directory as its text file gives it; dce/xds.h describes the format.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

/// An entry's values by the attribute's object identifier in dotted form.
using Attributes = std::map<std::string, std::vector<std::string>>;

struct Directory {
    int32_t problem = 0;  ///< why the file could not be used
    std::string cell;
    std::map<std::string, Attributes> entries;  ///< by global name
};

Directory readDirectory();
