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

bool writeString(const String& string) {
    uint8_t* to = stream.output.data() + stream.produced;
    size_t room = stream.output.size() - stream.produced;
    if (string.length <= String::kPiece && String::kPiece <= room) {
        memcpy(to, string.lastPiece, String::kPiece);  // most strings: one piece, one store
    } else if (string.length + String::kPiece <= room) {
        tables->write(&string, to);
    } else {
        tables->write(&string, tables->stack);
        stream.stacked = {tables->stack, string.length};
        return emptyStack();
    }
    stream.produced += string.length;
    return true;
}

// Adds the previous string and the first byte of this one to the table. The code may be the very
// one that is being defined. False for a code that stands for nothing.
bool learn(uint32_t code) {
    if (stream.previous == kNoCode || stream.nextFree == 1U << stream.maxBits) {
        return code < stream.nextFree;
    }
    if (code > stream.nextFree) return false;
    uint32_t known = code == stream.nextFree ? stream.previous : code;
    tables->define(stream.nextFree++, stream.previous, tables->strings[known].first);
    return true;
}

// Runs until the input is used up or the output is full, and says which.
State expandInput() {
    if (!emptyStack()) return State::outputFull;
    for (uint32_t code; stream.reader.read(stream.width.bits, code);) {
        if (code == kClearCode) {
            trNlsPrintf(tr::kCompress, msg::kExpandCleared);
            stream.width = {};
            stream.nextFree = kFirstFreeCode;
            stream.previous = kNoCode;
            stream.reader.dropGroup();
            continue;
        }
        if (!learn(code)) return State::invalid;
        stream.previous = code;
        if (stream.nextFree > stream.width.largest) {
            stream.width.grow(stream.maxBits);
            stream.reader.dropGroup();
        }
        if (!writeString(tables->strings[code])) return State::outputFull;
    }
    return stream.reader.inputEnded ? State::finished : State::inputUsed;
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
