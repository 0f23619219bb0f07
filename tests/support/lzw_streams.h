// Drives the compressor or the expander over a whole stream, in buffers of chosen sizes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "session/lzw/lzw.h"

struct Pumped {
    int result;  ///< of the last call: 121 after a complete stream
    std::string bytes;
};

/// Each buffer is a heap block of its exact size, so that a sanitizer sees any step outside it.
inline Pumped pump(decltype(cmExpandData) engine, std::string_view data, size_t inputSize,
                   size_t outputSize) {
    std::vector<uint8_t> input, output(outputSize);
    Pumped pumped{};
    for (CmStatus status = CmStatus::inputUsed; pumped.result == 0;) {
        if (status == CmStatus::inputUsed) {
            std::string_view piece = data.substr(0, inputSize);
            input = std::vector<uint8_t>(piece.begin(), piece.end());
            data.remove_prefix(piece.size());
        }
        size_t produced = 0;
        pumped.result = engine(input, output, produced, status);
        if (status == CmStatus::outputReady) pumped.bytes += asText(Bytes(output).first(produced));
    }
    return pumped;
}
