// The LZW compressor. It empties its table as soon as that is full, whatever the ratio.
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

// Maps a known string and the byte after it to the code of the longer string. A slot holds the
// byte, the prefix code and the code, from the top down; 0 is an empty slot. With eight slots for
// each code nearly every search ends at its first, which is what makes the compressor fast.
struct StringTable {
    static constexpr uint32_t kSpareBits = 3;
    static constexpr uint32_t kSlotBits = kMaxCompressBits + kSpareBits;
    static constexpr uint32_t kSlots = 1U << kSlotBits;
    static constexpr uint32_t kCodeMask = (1U << kMaxCompressBits) - 1;

    uint32_t slots[kSlots];

    /// What a slot holds for a string, less its code.
    static uint32_t tagOf(uint32_t prefix, uint32_t byte) {
        return (byte << kMaxCompressBits | prefix) << kMaxCompressBits;
    }

    static uint32_t homeOf(uint32_t prefix, uint32_t byte) {
        constexpr uint32_t kScatter = 0x9E3779B1;  // 2^32 over the golden ratio
        return (byte * kScatter >> (32 - kSlotBits)) ^ prefix << kSpareBits;
    }

    /// The code that the slot holds for the string with `tag`, or 0. No string has code 0.
    static uint32_t codeIn(uint32_t slot, uint32_t tag) {
        uint32_t code = slot ^ tag;
        return code - 1 < kCodeMask ? code : 0;
    }

    /// The slot that holds the string, or the empty one where it belongs.
    uint32_t& find(uint32_t index, uint32_t tag) {
        while (slots[index] != 0 && codeIn(slots[index], tag) == 0) index = (index + 1) % kSlots;
        return slots[index];
    }

    void clear() { memset(slots, 0, sizeof slots); }
};

// Packs codes into groups and copies each finished group to the output. A group that does not fit
// is held for the next output buffer.
struct GroupWriter {
    MutableBytes output;
    size_t produced;
    uint8_t group[kMaxCompressBits + 2];
    uint32_t bitOffset;
    uint32_t lastByte;  // the used bits of the byte that is being filled
    size_t held;

    void put(uint32_t code, uint32_t width) {
        uint32_t bits = lastByte | code << bitOffset % 8;
        uint8_t* at = group + bitOffset / 8;
        at[0] = bits;
        at[1] = bits >> 8;
        at[2] = bits >> 16;
        lastByte = bits >> ((bitOffset % 8 + width) & ~7U);
        bitOffset += width;
    }

    /// Ends the group after `size` bytes. False when it has to be held.
    bool finish(size_t size) {
        held = size;
        bitOffset = lastByte = 0;
        return release();
    }

    bool release() {
        if (held > output.size() - produced) return false;
        memcpy(output.data() + produced, group, held);
        memset(group, 0, sizeof group);
        produced += held;
        held = 0;
        return true;
    }
};

enum class State { notStarted, fresh, outputFull, clearDue, endPending, inputUsed, finished };

StringTable* table = nullptr;

struct {
    State state;
    uint32_t maxBits;
    CodeWidth width;
    uint32_t nextFree;
    uint32_t prefix;
    Bytes input;  // what is left of it
    GroupWriter writer;
    bool steady;  // most strings of the last run were known
} stream;

// Ends the group after a code; false when the output is full. Kept out of line, since most codes
// only go into the group.
[[gnu::noinline]] bool endGroup(uint32_t code, uint32_t bits) {
    if (code == kClearCode) {
        stream.width = {};
    } else if (stream.nextFree > stream.width.largest) {
        stream.width.grow(stream.maxBits);
        trNlsPrintf(tr::kCompress, msg::kCompressWider, stream.width.bits);
    }
    return stream.writer.finish(bits);
}

// False when the output is full.
inline bool writeCode(uint32_t code) {
    uint32_t bits = stream.width.bits;
    stream.writer.put(code, bits);
    if (code != kClearCode && stream.nextFree <= stream.width.largest &&
        stream.writer.bitOffset < 8 * bits) {
        return true;
    }
    return endGroup(code, bits);
}

State clearTable(bool outputHasRoom) {
    trNlsPrintf(tr::kCompress, msg::kCompressTableFull);
    table->clear();
    stream.nextFree = kFirstFreeCode;
    if (!outputHasRoom) return State::clearDue;
    return writeCode(kClearCode) ? State::inputUsed : State::outputFull;
}

// The input is followed in runs, each gathering the codes of its new strings before they are
// packed. A run stops before a new string whose code would change the width, empty the table or
// finish a group that the output has no room for; the general step below writes that one.
constexpr uint32_t kRunCodes = 1024;

struct Run {
    uint32_t prefix;
    uint32_t nextFree;
    uint32_t limit;                 // the first code that the run may not give
    uint16_t codes[kRunCodes + 1];  // and one for the store that each known string makes too
};

Run run;

// The first code that the next run may not give.
uint32_t runLimit() {
    const GroupWriter& writer = stream.writer;
    uint32_t width = stream.width.bits;
    uint32_t stop = std::min(stream.width.largest + 1, 1U << stream.maxBits);
    size_t groupsWithRoom = (writer.output.size() - writer.produced) / width;
    size_t withRoom = 8 * groupsWithRoom + 7 - writer.bitOffset / width;
    return std::min<size_t>(stop, stream.nextFree + std::min<size_t>(withRoom, kRunCodes));
}

// For data whose strings are mostly new: one branch tells a known string from a new one.
[[gnu::noinline]] const uint8_t* followBranching(StringTable& strings, const uint8_t* next,
                                                 const uint8_t* end) {
    uint32_t prefix = run.prefix;
    uint32_t nextFree = run.nextFree;
    uint16_t* codes = run.codes;
    for (; next != end; ++next) {
        uint32_t byte = *next;
        uint32_t tag = StringTable::tagOf(prefix, byte);
        uint32_t home = StringTable::homeOf(prefix, byte);
        if (uint32_t code = StringTable::codeIn(strings.slots[home], tag)) {
            prefix = code;
            continue;
        }
        uint32_t& slot = strings.find(home, tag);
        if (slot != 0) {
            prefix = slot ^ tag;
            continue;
        }
        if (nextFree >= run.limit) break;
        *codes++ = prefix;
        slot = tag | nextFree++;
        prefix = byte;
    }
    run.prefix = prefix;
    run.nextFree = nextFree;
    return next;
}

// For data whose strings are mostly known: the next prefix is chosen by arithmetic rather than by a
// branch, so that a new string does not cost a mispredicted jump. Slots that hold other strings
// are rare enough to take a branch.
[[gnu::noinline]] const uint8_t* followSteadily(StringTable& strings, const uint8_t* next,
                                                const uint8_t* end) {
    uint32_t prefix = run.prefix;
    uint32_t nextFree = run.nextFree;
    const uint32_t limit = run.limit;
    uint32_t found = 0;  // new strings
    for (; next != end; ++next) {
        uint32_t byte = *next;
        uint32_t tag = StringTable::tagOf(prefix, byte);
        uint32_t home = StringTable::homeOf(prefix, byte);
        uint32_t slot = strings.slots[home];
        uint32_t code = slot ^ tag;  // if the slot holds the string
        uint32_t known = code - 1 < StringTable::kCodeMask;
        uint32_t isNew = slot == 0;
        // One test, so that no branch depends on whether the string is known.
        if (((known | isNew) ^ 1) | (isNew & (nextFree >= limit))) {
            if (isNew) break;  // no code may be given
            uint32_t& other = strings.find(home, tag);
            if (other != 0) {
                prefix = other ^ tag;
                continue;
            }
            if (nextFree >= limit) break;
            run.codes[found++] = prefix;
            other = tag | nextFree++;
            prefix = byte;
            continue;
        }
        uint32_t newMask = 0U - isNew;
        run.codes[found] = prefix;  // kept only when the string is new
        found += isNew;
        strings.slots[home] = slot | ((tag | nextFree) & newMask);
        nextFree += isNew;
        // Told that either way is as likely, the compiler chooses without a branch.
        prefix = __builtin_expect_with_probability(isNew, 1, 0.5) ? byte : code;
    }
    run.prefix = prefix;
    run.nextFree = nextFree;
    return next;
}

// Packs the run's codes after the unfinished group, copies the groups that they finish to the
// output, where they all have room, and keeps the one that they leave unfinished.
void packRun() {
    GroupWriter& writer = stream.writer;
    const uint32_t width = stream.width.bits;
    const uint32_t count = run.nextFree - stream.nextFree;
    uint8_t packed[sizeof writer.group + kRunCodes * kMaxCompressBits / 8 + sizeof(uint64_t)];
    memcpy(packed, writer.group, sizeof writer.group);
    uint8_t* at = packed + writer.bitOffset / 8;
    uint64_t bits = writer.lastByte;
    uint32_t used = writer.bitOffset % 8;
    for (const uint16_t* code = run.codes; code != run.codes + count; ++code) {
        bits |= uint64_t{*code} << used;
        used += width;
        uint64_t stored = std::endian::native == std::endian::big ? __builtin_bswap64(bits) : bits;
        memcpy(at, &stored, sizeof stored);  // least significant byte first on every host
        at += used / 8;
        bits >>= used & ~7U;
        used %= 8;
    }
    uint32_t total = writer.bitOffset + count * width;
    uint32_t finished = total / (8 * width) * width;
    memcpy(writer.output.data() + writer.produced, packed, finished);
    writer.produced += finished;
    writer.bitOffset = total - 8 * finished;
    writer.lastByte = writer.bitOffset % 8 == 0 ? 0 : packed[finished + writer.bitOffset / 8];
    memset(writer.group, 0, sizeof writer.group);
    memcpy(writer.group, packed + finished, (writer.bitOffset + 7) / 8);
    stream.nextFree = run.nextFree;
    stream.prefix = run.prefix;
}

// The general step for one byte: finds the string, or writes the prefix's code and adds the string
// or empties the full table.
State addByte(StringTable& strings, uint32_t byte) {
    uint32_t tag = StringTable::tagOf(stream.prefix, byte);
    uint32_t& slot = strings.find(StringTable::homeOf(stream.prefix, byte), tag);
    if (slot != 0) {
        stream.prefix = slot ^ tag;
        return State::inputUsed;
    }
    State state = State::inputUsed;
    bool hasRoom = writeCode(stream.prefix);
    if (stream.nextFree < 1U << stream.maxBits) {
        slot = tag | stream.nextFree++;
        if (!hasRoom) state = State::outputFull;
    } else {
        state = clearTable(hasRoom);
    }
    stream.prefix = byte;
    return state;
}

// Runs until the input is used up or the output is full, and says which.
State compressInput() {
    StringTable& strings = *table;
    const uint8_t* next = stream.input.data();
    const uint8_t* end = next + stream.input.size();

    State state = State::inputUsed;
    while (next != end && state == State::inputUsed) {
        run.prefix = stream.prefix;
        run.nextFree = stream.nextFree;
        run.limit = runLimit();
        const uint8_t* start = next;
        next = stream.steady ? followSteadily(strings, next, end)
                             : followBranching(strings, next, end);
        // Data that makes a new string every other byte or more often is followed by branches.
        if (next != start) {
            stream.steady = 2 * (run.nextFree - stream.nextFree) < size_t(next - start);
        }
        packRun();
        if (next != end) state = addByte(strings, *next++);
    }
    stream.input = {next, end};
    return state;
}

void takeOutput(MutableBytes output) {
    stream.writer.output = output;
    stream.writer.produced = 0;
    if (stream.writer.held > 0) stream.writer.release();
}

State begin(Bytes input, MutableBytes output) {
    takeOutput(output);
    LzwStreamHeader header = {{magicHeader[0], magicHeader[1]},
                              static_cast<uint8_t>(LzwStreamHeader::kBlockMode | stream.maxBits)};
    stream.writer.produced = copyBytes(output, bytesOf(header));
    trNlsPrintf(tr::kCompress, msg::kCompressHeader, header.format);
    stream.prefix = input[0];
    stream.input = input.subspan(1);
    return compressInput();
}

State end() {
    trNlsPrintf(tr::kCompress, msg::kCompressInputEnded);
    GroupWriter& writer = stream.writer;
    bool written = writeCode(stream.prefix) && writer.finish((writer.bitOffset + 7) / 8);
    return written ? State::finished : State::endPending;
}

State advance(Bytes input, MutableBytes output) {
    switch (stream.state) {
        case State::outputFull:
            trNlsPrintf(tr::kCompress, msg::kCompressResumed, stream.input.size());
            takeOutput(output);
            return compressInput();
        case State::clearDue:
            trNlsPrintf(tr::kCompress, msg::kCompressResumedWithClear);
            takeOutput(output);
            return writeCode(kClearCode) ? compressInput() : State::outputFull;
        case State::endPending:
            trNlsPrintf(tr::kCompress, msg::kCompressLastGroup);
            takeOutput(output);
            return State::finished;
        case State::inputUsed:
            if (input.empty()) return end();
            trNlsPrintf(tr::kCompress, msg::kCompressMoreInput, input.size());
            stream.input = input;
            return compressInput();
        default: return begin(input, output);  // the stream is fresh
    }
}

Message<unsigned long> pauseMessage(State state) {
    switch (state) {
        case State::inputUsed: return msg::kCompressInputUsed;
        case State::clearDue: return msg::kCompressFullBeforeClear;
        case State::finished: return msg::kCompressFinished;
        default: return msg::kCompressOutputFull;
    }
}

}  // namespace

int cmInitCompress(int maxBits) {
    stream = {};
    if (!table) table = static_cast<StringTable*>(malloc(sizeof(StringTable)));
    if (!table) {
        trNlsPrintf(tr::kCompress, msg::kCompressNoMemory);
        return rc::kNoMemory;
    }
    table->clear();
    stream.state = State::fresh;
    stream.maxBits = std::clamp(maxBits, kFirstWidth, kMaxCompressBits);
    stream.nextFree = kFirstFreeCode;
    trNlsPrintf(tr::kCompress, msg::kCompressStarted, stream.maxBits);
    return rc::kOk;
}

int cmCompressData(Bytes input, MutableBytes output, size_t& produced, CmStatus& status) {
    auto state = static_cast<int>(stream.state);
    trNlsPrintf(tr::kCompress, msg::kCompressCalled, state, input.size(), output.size());
    produced = 0;
    status = CmStatus::finished;

    if (output.size() < kMaxCompressBits) {
        trLogPrintf(tr::kCompress, "assert(outLen >= CM_LZW_MAX_CMP_BITS) failed\n");
        return rc::kBadCompressionState;
    }
    if (stream.state == State::notStarted) {
        trPrintf(tr::kCompress, "cmCompressData: Invalid compress state: compressState = %d\n",
                 state);
        return rc::kBadCompressionState;
    }
    if (stream.state == State::finished || (stream.state == State::fresh && input.empty())) {
        trNlsPrintf(tr::kCompress,
                    stream.state == State::fresh ? msg::kCompressNoInput : msg::kCompressAfterEnd);
        stream.state = State::finished;
        return rc::kFinished;
    }

    stream.state = advance(input, output);
    produced = stream.writer.produced;
    status = stream.state == State::inputUsed ? CmStatus::inputUsed : CmStatus::outputReady;
    trNlsPrintf(tr::kCompress, pauseMessage(stream.state), produced);
    return rc::kOk;
}
