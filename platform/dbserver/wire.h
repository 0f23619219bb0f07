// Requests as they arrive and the pieces of replies, with the blocks' lengths taken out.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine.h"

/// The server's choice of block size, and what a block holds behind its length.
inline constexpr size_t kBlockSize = 0x7FFF;
inline constexpr size_t kBlockPayload = kBlockSize - sizeof(be16);

/// The flags of a reply.
inline constexpr uint16_t kCommitted = 0x0001;
inline constexpr uint16_t kAllCursorsClosed = 0x0002;
inline constexpr uint16_t kCursorHeld = 0x0008;
inline constexpr uint16_t kCursorBlocked = 0x0010;

/// A column of a result or a variable of the client.
struct Column {
    int type = 0;  ///< even
    uint16_t length = 0;
    bool nullable = true;
    bool takesNull = true;  ///< the client has an indicator for it
    uint32_t codePage = 0;
    std::string name;
};

struct InputValue {
    Column column;
    std::optional<std::string_view> bytes;
};

/// A statement of a compound request: a section prepared before, with areas of its own.
struct CompoundPart {
    uint32_t section = 0;
    std::vector<InputValue> inputs;
    std::optional<std::vector<Column>> outputs;
};

/// Its views point into the message that it was parsed from.
struct Request {
    uint16_t requestClass = 0;
    uint16_t type = 0;
    std::string_view areas[area::kCount];
    std::vector<InputValue> inputs;
    /// Without them the input area only describes the client's variables, by type or by name.
    bool hasInputValues = true;
    std::optional<std::vector<Column>> outputs;
    size_t outputRoom = 0;  ///< entries of the client's output area
    bool wantsBlock = false;
    std::vector<CompoundPart> statements;  ///< of a compound request, in their order

    /// The big-endian number in an area; 0 when the area is too short.
    template <typename Number>
    Number number(size_t index) const {
        return ByteReader(asBytes(areas[index])).read<BigEndian<Number>>();
    }
};

/// Nothing when the message contradicts itself.
std::optional<Request> parseRequest(std::string_view message);

template <PlainRecord T>
void put(std::string& out, const T& field) {
    out.append(asText(bytesOf(field)));
}

/// The flags and the outcome, which lead a reply and every row of a block.
void putHead(std::string& out, uint16_t flags, const Outcome& outcome);
void putHead(std::string& out, uint16_t flags, const sqlca& ca);

/// The image of a descriptor area.
void putDescription(std::string& out, const std::vector<Column>& columns);
