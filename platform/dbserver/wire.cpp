/*
 * Splits a request message into a Request of views into it, and appends the shared pieces of
 * replies. parseRequest moves two cursors: one over the message, which brings the fixed part, the
 * value lengths, the areas, the descriptors and the values, and one over the lengths alone. The
 * final check refuses a message that was too short for either cursor or left bytes over.
 * Descriptors go out through putDescription in the layout in which readColumns takes them in.
 */
#include "wire.h"

#include <algorithm>
#include <span>

namespace {

constexpr uint8_t kNoSqlca = 0xFF;
constexpr uint8_t kSqlcaFollows = 0;

struct FixedPart {
    char eyeCatcher[8];
    be32 length;
    be16 version;
    be16 requestClass;
    be16 type;
    be16 code;
    struct {
        be32 length;
        be32 kind;
        be32 present;
    } areas[21];
    be32 total;
    be32 inputBytes;
    be32 outputBytes;
    be32 inputCount;
    be32 outputCount;
};
// The struct is read straight from the message, so it must have no padding: 20 bytes, 21 areas of
// 12 and five numbers of 4 make 292.
static_assert(sizeof(FixedPart) == 292);

struct AreaHeader {
    char eyeCatcher[8];
    be32 size;
    be16 room;
    be16 count;
};

struct AreaEntry {
    be16 type;
    be16 length;
    be32 codePage;
    be32 lacksIndicator;
    be16 nameLength;
    char name[30];
};
static_assert(sizeof(AreaHeader) == 16 && sizeof(AreaEntry) == 44);

/// The record of a compound request. Of its pointers only whether each is null travels.
struct CompoundImage {
    be32 count;
    be32 unused4;
    struct {
        be32 section;
        be32 input;
        be32 output;
    } statements[11];
    be32 resultRoom;
    be32 results;
    be32 resultWord;
};
static_assert(sizeof(CompoundImage) == kCompoundImageSize);

bool isCompound(const Request& request) {
    using namespace statementRequest;
    return request.requestClass == requestClass::kStatement &&
           (request.type == kCompound || request.type == kCompoundSecondForm);
}

std::vector<Column> readColumns(ByteReader& reader, size_t& room) {
    auto header = reader.read<AreaHeader>();
    room = header.room;
    std::vector<Column> columns;
    // A count larger than the message can serve ends the loop as soon as a read fails.
    for (size_t i = 0; i < header.count && reader.ok(); ++i) {
        auto entry = reader.read<AreaEntry>();
        // The lowest bit of a type says that it is nullable: 449 is kept as type 448 with
        // `nullable` set.
        bool nullable = (entry.type & 1) != 0;
        // The length sent may exceed the field, and the view must stay inside it.
        size_t nameLength = std::min<size_t>(entry.nameLength, sizeof entry.name);
        columns.push_back({.type = entry.type & ~1,
                           .length = entry.length,
                           .nullable = nullable,
                           .takesNull = nullable && entry.lacksIndicator == 0,
                           .name = std::string(fieldText({entry.name, nameLength}))});
    }
    return columns;
}

/// The values of the input variables, each behind its indicator and in the length sent for it.
void readValues(ByteReader& reader, ByteReader& lengths, const std::vector<Column>& columns,
                bool sent, std::vector<InputValue>& values) {
    for (const Column& column : columns) {
        if (!sent) {
            values.push_back({column, std::nullopt});
            continue;
        }
        // Only a nullable column has an indicator in the message, so the test of `nullable` must
        // come before the read.
        bool isNull = column.nullable && reader.read<sbe16>() < 0;
        // Taken for a null as well, since a null also has its entry in the lengths; skipping it
        // would shift the values behind it.
        std::string_view bytes = asText(reader.take(lengths.read<be32>()));
        values.push_back({column, isNull ? std::nullopt : std::optional(bytes)});
    }
}

/// Each statement brings the images of its areas and then its input values.
bool readCompound(ByteReader& reader, ByteReader& lengths, Request& request) {
    ByteReader record(asBytes(request.areas[area::kCompound]));
    auto image = record.read<CompoundImage>();
    // first() below has undefined behaviour for a count above the 11 statements of the record, so
    // this check must precede it.
    if (!record.ok() || record.remaining() != 0 || image.count > std::size(image.statements)) {
        return false;
    }
    for (const auto& described : std::span(image.statements).first(image.count)) {
        CompoundPart& statement = request.statements.emplace_back();
        statement.section = described.section;
        size_t room = 0;
        std::vector<Column> inputs;
        if (described.input != 0) inputs = readColumns(reader, room);
        if (described.output != 0) statement.outputs = readColumns(reader, room);
        // The statements draw on the same two cursors, so each must take its own values before the
        // next one's descriptors are read.
        readValues(reader, lengths, inputs, request.hasInputValues, statement.inputs);
    }
    return true;
}

}  // namespace

std::optional<Request> parseRequest(std::string_view message) {
    ByteReader reader(asBytes(message));
    auto fixed = reader.read<FixedPart>();
    if (fieldText(fixed.eyeCatcher) != "SQLJRA  ") return std::nullopt;
    Request request{.requestClass = fixed.requestClass, .type = fixed.type};

    // The lengths count the values that follow. Without any, an input area only describes.
    request.hasInputValues = fixed.inputCount != 0;
    ByteReader inputLengths(reader.take(size_t{fixed.inputCount} * sizeof(be32)));
    for (size_t i = area::kFirstParameter; i < area::kCount; ++i) {
        request.areas[i] = asText(reader.take(fixed.areas[i].length));
    }
    // A compound request's areas are those of its statements: its own two do not travel.
    if (isCompound(request)) {
        if (!readCompound(reader, inputLengths, request)) return std::nullopt;
    } else {
        size_t inputRoom = 0;
        std::vector<Column> inputs;
        if (fixed.areas[area::kInput].present != 0) inputs = readColumns(reader, inputRoom);
        if (fixed.areas[area::kOutput].present != 0) {
            // An output area that is present with length zero asks for a block and brings no
            // descriptor.
            request.wantsBlock = fixed.areas[area::kOutput].length == 0;
            if (!request.wantsBlock) request.outputs = readColumns(reader, request.outputRoom);
        }
        readValues(reader, inputLengths, inputs, request.hasInputValues, request.inputs);
    }
    if (!reader.ok() || !inputLengths.ok() || reader.remaining() != 0 ||
        inputLengths.remaining() != 0) {
        return std::nullopt;
    }
    return request;
}

void putHead(std::string& out, uint16_t flags, const sqlca& ca) {
    put(out, be16(flags));
    put(out, kSqlcaFollows);
    put(out, ca);
}

void putHead(std::string& out, uint16_t flags, const Outcome& outcome) {
    // With code 0 a head is three bytes: the flags and the mark that no sqlca follows.
    if (outcome.code != 0) return putHead(out, flags, makeOutcome(outcome.code, {outcome.token}));
    put(out, be16(flags));
    put(out, kNoSqlca);
}

void putDescription(std::string& out, const std::vector<Column>& columns) {
    uint16_t count = columns.size();
    // Two columns give a size of 16 + 2 * 44 = 104 bytes.
    AreaHeader header{{}, sizeof(AreaHeader) + count * sizeof(AreaEntry), count, count};
    padText(header.eyeCatcher, "SQLDA");
    put(out, header);
    for (const Column& column : columns) {
        // Puts back the bit that readColumns takes off, which works because the stored type is
        // even.
        AreaEntry entry{column.type | column.nullable, column.length, column.codePage};
        std::string_view name = wholeCharacters(column.name, sizeof entry.name);
        // copy returns the number of bytes copied; the rest of the field stays zero.
        entry.nameLength = name.copy(entry.name, name.size());
        put(out, entry);
    }
}
