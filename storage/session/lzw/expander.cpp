// The LZW expander. Its input comes from the network, so every header and code is checked.
#include <algorithm>
#include <bit>
#include <cstdlib>

#include "messages/lzw.h"
#include "services/return_codes.h"
#include "services/trace.h"
#include "session/lzw/lzw.h"
#include "session/lzw/stream_format.h"

using namespace lzw;

namespace {

constexpr size_t kCodeCount = size_t{1} << kMaxExpandBits;
constexpr uint32_t kNoCode = UINT32_MAX;

// A string is kept in pieces of eight bytes, so that most are written with one store. A record
// fills 16 aligned bytes, so that defining a string copies its prefix with one move.
struct alignas(16) String {
    static constexpr size_t kPiece = 8;

    uint8_t lastPiece[kPiece];
    uint16_t front;  // the code of the whole pieces before it
    uint16_t length;
    uint8_t first;
};

struct Tables {
    String strings[kCodeCount];
    uint8_t stack[kCodeCount + String::kPiece];  // for a string that the output has no room for

    void define(uint32_t code, uint32_t prefix, uint8_t suffix) {
        String& string = strings[code];
        string = strings[prefix];
        size_t used = string.length++ % String::kPiece;
        if (used == 0) string.front = prefix;
        string.lastPiece[used] = suffix;
    }

    /// Needs room for the string's length rounded up to whole pieces.
    void write(const String* string, uint8_t* to) const {
        for (size_t piece = (string->length - 1) / String::kPiece;; --piece) {
            memcpy(to + piece * String::kPiece, string->lastPiece, String::kPiece);
            if (piece == 0) return;
            string = &strings[string->front];
        }
    }
};

// Collects the groups of the input, which may be split across input buffers.
struct GroupReader {
    Bytes input;  // what is left of it
    bool inputEnded;
    uint8_t group[kMaxExpandBits + 2];  // with room for a four-byte load at its last code
    size_t collected;
    uint32_t bitOffset;
    uint32_t bitCount;  // 0 while a group is being collected

    /// Tries to bring the group to `size` bytes.
    bool collect(size_t size) {
        size_t count = std::min(size - collected, input.size());
        if (collected == 0 && input.size() >= kMaxExpandBits) {
            memcpy(group, input.data(), kMaxExpandBits);  // a fixed size is much the faster
        } else {
            copyBytes({group + collected, count}, input);
        }
        input = input.subspan(count);
        collected += count;
        return collected == size;
    }

    bool nextGroup(uint32_t width) {
        if (!collect(width) && !inputEnded) return false;
        bitOffset = 0;
        bitCount = 8 * collected;
        collected = 0;
        return bitCount >= width;
    }

    void dropGroup() { bitCount = 0; }

    /// False when the input holds no further code.
    bool read(uint32_t width, uint32_t& code) {
        if (bitOffset + width > bitCount && !nextGroup(width)) return false;
        const uint8_t* at = group + bitOffset / 8;
        uint32_t bits;
        memcpy(&bits, at, sizeof bits);
        if constexpr (std::endian::native == std::endian::big) bits = __builtin_bswap32(bits);
        code = bits >> bitOffset % 8 & ((1U << width) - 1);
        bitOffset += width;
        return true;
    }
};

enum class State { invalid, fresh, inputUsed, outputFull, finished };

Tables* tables = nullptr;

struct Stream {
    State state;
    bool headerRead;
    uint32_t maxBits;
    CodeWidth width;
    uint32_t nextFree = kFirstFreeCode;
    uint32_t previous = kNoCode;
    GroupReader reader;
    MutableBytes output;
    size_t produced;
    Bytes stacked;  // what the output had no room for
} stream;

// False when the output is full before the stack is empty.
bool emptyStack() {
    size_t count = copyBytes(stream.output.subspan(stream.produced), stream.stacked);
    stream.produced += count;
    stream.stacked = stream.stacked.subspan(count);
    return stream.stacked.empty();
}

// Runs until the input is used up or the output is full, and says which. It works on copies of the
// stream's state, which the compiler keeps in registers while the output is written.
State expandInput() {
    if (!emptyStack()) return State::outputFull;
    Tables& strings = *tables;
    GroupReader reader = stream.reader;
    CodeWidth width = stream.width;
    uint32_t nextFree = stream.nextFree;
    uint32_t previous = stream.previous;
    size_t produced = stream.produced;
    const uint32_t codeLimit = 1U << stream.maxBits;

    State state = State::outputFull;
    for (uint32_t code;;) {
        if (!reader.read(width.bits, code)) {
            state = reader.inputEnded ? State::finished : State::inputUsed;
            break;
        }
        if (code == kClearCode) {
            trNlsPrintf(tr::kCompress, msg::kExpandCleared);
            width = {};
            nextFree = kFirstFreeCode;
            previous = kNoCode;
            reader.dropGroup();
            continue;
        }

        // Adds the previous string and the first byte of this one to the table. The code may be
        // the very one that is being defined; one above it stands for nothing.
        if (previous != kNoCode && nextFree < codeLimit && code <= nextFree) {
            uint32_t known = code == nextFree ? previous : code;
            strings.define(nextFree++, previous, strings.strings[known].first);
        } else if (code >= nextFree) {
            state = State::invalid;
            break;
        }
        previous = code;
        if (nextFree > width.largest) {
            width.grow(stream.maxBits);
            reader.dropGroup();
        }

        const String& string = strings.strings[code];
        uint8_t* to = stream.output.data() + produced;
        size_t room = stream.output.size() - produced;
        if (string.length <= String::kPiece && String::kPiece <= room) {
            memcpy(to, string.lastPiece, String::kPiece);  // most strings: one piece, one store
        } else if (string.length + String::kPiece <= room) {
            strings.write(&string, to);
        } else {
            strings.write(&string, strings.stack);
            stream.stacked = {strings.stack, string.length};
            stream.produced = produced;
            bool emptied = emptyStack();
            produced = stream.produced;
            if (!emptied) break;
            continue;
        }
        produced += string.length;
    }
    stream.reader = reader;
    stream.width = width;
    stream.nextFree = nextFree;
    stream.previous = previous;
    stream.produced = produced;
    return state;
}

// Sets `headerRead` once the whole header has arrived.
int readHeader() {
    GroupReader& reader = stream.reader;
    bool firstInput = reader.collected == 0;
    bool whole = reader.collect(sizeof(LzwStreamHeader));
    if (memcmp(reader.group, magicHeader, std::min(reader.collected, sizeof magicHeader)) != 0) {
        // A caller takes data that is not compressed as it stands, which it cannot do once a part
        // of it has been used up here.
        return firstInput ? rc::kNotCompressed : rc::kBadCompressionState;
    }
    if (!whole) return reader.inputEnded ? rc::kBadCompressionState : rc::kOk;

    auto header = ByteReader(reader.group).read<LzwStreamHeader>();
    uint32_t maxBits = header.format & LzwStreamHeader::kWidthMask;
    trNlsPrintf(tr::kCompress, msg::kExpandHeader, maxBits);
    if (maxBits > stream.maxBits) return rc::kTooManyCodeBits;
    if (maxBits < kFirstWidth) return rc::kBadCompressionState;
    stream.maxBits = maxBits;
    stream.headerRead = true;
    reader.collected = 0;
    return rc::kOk;
}

int advance(Bytes input, MutableBytes output) {
    if (stream.state != State::inputUsed) {
        stream.output = output;
        stream.produced = 0;
    }
    if (stream.state != State::outputFull) {
        stream.reader.input = input;
        stream.reader.inputEnded = input.empty();
    }
    if (!stream.headerRead) {
        if (int result = readHeader()) return result;
    }
    stream.state = stream.headerRead ? expandInput() : State::inputUsed;
    return stream.state == State::invalid ? rc::kBadCompressionState : rc::kOk;
}

}  // namespace

int cmInitExpand(int maxBits) {
    stream = {};
    if (!tables) tables = static_cast<Tables*>(malloc(sizeof(Tables)));
    if (!tables) {
        trNlsPrintf(tr::kCompress, msg::kExpandNoMemory);
        return rc::kNoMemory;
    }
    for (uint32_t code = 0; code < kClearCode; ++code) {
        auto byte = static_cast<uint8_t>(code);
        tables->strings[code] = {.lastPiece = {byte}, .length = 1, .first = byte};
    }
    stream.state = State::fresh;
    stream.maxBits = std::clamp(maxBits, kFirstWidth, kMaxExpandBits);
    trNlsPrintf(tr::kCompress, msg::kExpandStarted, stream.maxBits);
    return rc::kOk;
}

int cmExpandData(Bytes input, MutableBytes output, size_t& produced, CmStatus& status) {
    trNlsPrintf(tr::kCompress, msg::kExpandCalled, static_cast<int>(stream.state), input.size(),
                output.size());
    produced = 0;
    status = CmStatus::finished;
    if (stream.state == State::fresh && input.empty()) stream.state = State::finished;
    if (stream.state == State::finished) return rc::kFinished;

    int result = stream.state == State::invalid ? rc::kBadCompressionState : advance(input, output);
    if (result != rc::kOk) {
        trNlsPrintf(tr::kCompress, msg::kExpandRefused, result);
        stream.state = State::invalid;
        return result;
    }

    produced = stream.produced;
    if (stream.state == State::inputUsed) {
        trNlsPrintf(tr::kCompress, msg::kExpandInputUsed, produced);
        status = CmStatus::inputUsed;
        return rc::kOk;
    }
    bool ended = stream.state == State::finished;
    trNlsPrintf(tr::kCompress, ended ? msg::kExpandFinished : msg::kExpandOutputFull, produced);
    if (ended && produced == 0) return rc::kFinished;
    status = CmStatus::outputReady;
    return rc::kOk;
}
