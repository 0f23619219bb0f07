// Lets the client library's doubles take what they answer from a fuzz input.
#pragma once

#include "common/bytes.h"
#include "support/hex.h"
#include "vek/sqlca.h"
#include "vek/sqlda.h"

/// Reads a count and that many patches (offset, length, bytes). The image keeps its size.
void applyPatches(Image& image, ByteReader& input);

/// From now on each administrative or monitor call reads a byte that picks its SQLCODE, and then
/// its records, each as patches of zeroes.
void answerLibraryCallsFrom(ByteReader& answers);

/// Reads a length and that many bytes into each column. The rows end where the input does.
void answerFetch(sqlda& area, sqlca& outcome, ByteReader& answers);
