// Buffers written out for people to read.
#pragma once

#include <cstdio>

#include "common/bytes.h"

enum class DumpMode {
    ebcdicText = 0,  ///< translated from EBCDIC, "." for what cannot be printed
    text = 1,        ///< "." for what cannot be printed
    hex = 2,
    groupedHex = 3,  ///< four bytes a group, 32 bytes a line
    plainText = 4,   ///< the same as `text`
};

/// Writes no final new line.
void PrintStr(FILE* stream, Bytes bytes, DumpMode mode);

/// The number of characters that PrintStr writes for `count` bytes.
size_t dumpSize(size_t count, DumpMode mode);
