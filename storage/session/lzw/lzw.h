// LZW compression of object data. The process has one compressor and one expander. Each works in
// the caller's buffers and returns whenever it has used up the input or filled the output.
//
// After `inputUsed`, call again with the next input, or with an empty one to end the stream. The
// output buffer is partly filled and stays in use: leave it as it is.
// After `outputReady`, take the `produced` bytes and call again with an output buffer to fill from
// its start. The rest of the input stays in use: leave it as it is.
// The last bytes come with `outputReady`; the call after that gives `finished` and the code 121.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/bytes.h"

enum class CmStatus : uint32_t { inputUsed = 2, outputReady, finished };

/// The widest codes that each side can handle.
inline constexpr int kMaxCompressBits = 12;
inline constexpr int kMaxExpandBits = 16;

/// Starts a stream whose codes grow to `maxBits` (9 to 12). Returns 0, or 102 (no memory).
int cmInitCompress(int maxBits);

/// Returns 0, 121 (finished; an empty stream has no bytes at all) or 114 (not started, or an output
/// buffer of fewer than 12 bytes).
int cmCompressData(Bytes input, MutableBytes output, size_t& produced, CmStatus& status);

/// Starts reading a stream whose codes may grow to `maxBits` (9 to 16). Returns 0 or 102.
int cmInitExpand(int maxBits);

/// Returns 0, 121 (finished), 129 (the input is not a compressed stream), 130 (its codes are too
/// wide) or 114 (it is damaged, or the expander was not started).
int cmExpandData(Bytes input, MutableBytes output, size_t& produced, CmStatus& status);
