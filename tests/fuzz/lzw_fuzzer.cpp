// Feeds the LZW expander a stream cut into pieces, and holds what it makes of it against a plain
// decoder. The same bytes also go through the compressor and back.
#include <cstdlib>
#include <optional>

#include "common/endian.h"
#include "support/lzw_streams.h"

namespace {

constexpr size_t kHeaderSize = 3;
constexpr size_t kClearCode = 256;
constexpr int kFinished = 121;

/// Leads the input.
struct Plan {
    uint8_t inputSize;
    uint8_t outputSize;
    /// Pairs of zero bytes to put behind the header. They are valid codes of every width, so a
    /// short input can reach the widest codes and a full table.
    be16 filler;
};

void check(bool condition) {
    if (!condition) std::abort();
}

/// Knows each string by where it has appeared in the output. Gives nothing for a bad stream.
std::optional<std::string> decode(Bytes stream) {
    if (stream.empty()) return "";
    if (stream.size() < kHeaderSize || stream[0] != 0xF1 || stream[1] != 0xD9) return {};
    size_t maxWidth = stream[2] & 0x1F;
    if (maxWidth < 9 || maxWidth > 16) return {};
    stream = stream.subspan(kHeaderSize);

    std::string output;
    std::vector<size_t> starts;  // of the string of each code since the last clear code
    size_t width = 9;
    size_t position = 0;
    size_t widthStart = 0;
    auto changeWidth = [&](size_t next) {
        while ((position - widthStart) % (8 * width) != 0) position += width;
        widthStart = position;
        width = next;
    };
    while (position + width <= 8 * stream.size()) {
        uint8_t at[3] = {};
        copyBytes(at, stream.subspan(position / 8));
        size_t code = (at[0] | at[1] << 8 | at[2] << 16) >> position % 8 & ((1 << width) - 1);
        position += width;
        if (code == kClearCode) {
            starts.clear();
            changeWidth(9);
            continue;
        }
        starts.push_back(output.size());
        if (code >= kClearCode + starts.size() || code >> maxWidth != 0) return {};
        if (code < kClearCode) {
            output += static_cast<char>(code);
        } else {
            size_t index = code - kClearCode;
            for (size_t i = starts[index - 1]; i <= starts[index]; ++i) output += output[i];
        }
        // The first width always grows, even where it is the stream's greatest.
        bool mayGrow = width < maxWidth || width == 9;
        if (mayGrow && kClearCode + starts.size() == size_t{1} << width) changeWidth(width + 1);
    }
    return output;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ByteReader input({data, size});
    auto plan = input.read<Plan>();
    size_t inputSize = 1 + plan.inputSize;
    size_t outputSize = 1 + plan.outputSize;
    std::string_view rest = asText(input.rest());

    std::string stream(rest);
    if (stream.size() >= kHeaderSize) stream.insert(kHeaderSize, size_t{2} * plan.filler, '\0');
    check(cmInitExpand(kMaxExpandBits) == 0);
    Pumped expanded = pump(cmExpandData, stream, inputSize, outputSize);
    std::optional<std::string> expected = decode(asBytes(stream));
    check(expected.has_value() == (expanded.result == kFinished));
    check(!expected || *expected == expanded.bytes);

    check(cmInitCompress(9 + plan.inputSize % 4) == 0);
    Pumped compressed = pump(cmCompressData, rest, inputSize, kMaxCompressBits + plan.outputSize);
    check(compressed.result == kFinished && decode(asBytes(compressed.bytes)) == rest);
    return 0;
}
