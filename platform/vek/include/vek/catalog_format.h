// A compiled message catalog: the header, `count` entries, then their texts in the same order.
#pragma once

#include <string_view>

#include "common/endian.h"

inline constexpr std::string_view kCatalogMagic = "VEKCAT01";

struct CatalogHeader {
    char magic[8];
    be32 count;
};

struct CatalogEntry {
    sbe32 number;
    be32 length;
};
