// Reading a row. This runs once for every row of every query, so it allocates nothing.
#include "requester/rows.h"

#include <algorithm>

#include "requester/cursor_blocks.h"
#include "requester/error_mapping.h"
#include "requester/images.h"

namespace {

/// In the place of an SQLCA or of a row's values: there is none.
constexpr uint8_t kAbsent = 0xFF;

constexpr size_t kAnyWarning = 0;
constexpr size_t kColumnCountWarning = 3;

// One blank with the code pages that share it. A shorter list leaves zeros in its last slots.
struct DoubleByteBlank {
    uint16_t blank;
    int16_t codePages[16];
};

constexpr DoubleByteBlank kDoubleByteBlanks[] = {
    {0x8140, {301, 926, 927, 928, 932, 934, 936, 938, 941, 942, 943, 944, 946, 948, 1351, 5039}},
    {0xA140, {947, 950}},
    {0xA1A1, {949, 951, 954, 964, 970, 971, 1362, 1363, 1380, 1381, 1382, 1383}},
    {0x3000, {13488}},
};

uint16_t doubleByteBlank(int16_t codePage) {
    for (const DoubleByteBlank& group : kDoubleByteBlanks) {
        for (int16_t member : group.codePages) {
            // The zero slots would otherwise match code page 0 and give it the blank 0xA140. It
            // gets 0 instead, like a code page that is in no list.
            if (member == codePage && member != 0) return group.blank;
        }
    }
    return 0;
}

/// Each form of length prefix has its own probe.
uint8_t prefixProbe(ValueShape shape) {
    if (shape.prefix == 1) return 4;
    return shape.unit == 1 ? 2 : 3;
}

/// Reads a value that has a length prefix, and cuts it to its variable.
bool readVaryingValue(sqlcp_reply& in, ValueShape shape, uint8_t* data, Routine& routine) {
    uint32_t count = shape.prefix == 1 ? readField<uint8_t>(in) : readField<be16>(in).get();
    if (routine.failed(in.status, prefixProbe(shape))) return false;

    // A kVargraphic variable of length 10 has a capacity of 20 bytes. A count of 15 gives a length
    // of 30, of which 20 are kept; the stored count becomes 10, and the last 10 bytes are skipped.
    uint32_t length = count * shape.unit;
    uint32_t kept = std::min(length, shape.capacity);
    if (kept < length) {
        const be32 lengths[] = {length, shape.capacity};
        routine.data(5, bytesOf(lengths));
        routine.add(reportBadDescriptor(in.ca));
        count = kept / shape.unit;
    }
    if (data != nullptr) {
        // High byte first, which is how sqlcpdls reads the prefix of a value.
        if (shape.prefix == 2) *data++ = count >> 8;
        *data++ = count;
    }
    readBytes(in, data, kept);
    // The part cut off is still in the reply and has to be passed over, or the next column would
    // start in the middle of it.
    if (kept < length) sqlcpgd(in, nullptr, length - kept);
    return !routine.failed(in.status, 7);
}

/// Reads a column's indicator and value to where the column points.
bool readValue(sqlcp_reply& in, const sqlvar& column, Routine& routine) {
    if (isNullable(column)) {
        auto indicator = readField<sbe16>(in);
        if (routine.failed(in.status, 1)) return false;
        if (column.sqlind != nullptr) *column.sqlind = indicator;
        // A null has no value bytes in the reply, and the variable keeps its old content.
        if (indicator < 0) return true;
    }
    ValueShape shape = shapeOf(column);
    // Without a prefix the reply says nothing about the length, so the column's type and sqllen
    // have to match what the server sent.
    if (shape.prefix != 0) return readVaryingValue(in, shape, column.sqldata, routine);
    if (baseType(column) == sqltype::kTerminatedString) {
        return !routine.failed(sqlcpgd(in, column.sqldata, shape.capacity, true), 6);
    }
    return !routine.failed(readBytes(in, column.sqldata, shape.capacity), 7);
}

}  // namespace

SQLRXNLS conversionContext(int16_t codePage) {
    return {.codePage = static_cast<uint32_t>(codePage),
            .doubleByteBlank = doubleByteBlank(codePage),
            .zeroDigit = '0'};
}

uint16_t sqlcp_get_ca_retcode(sqlcp_reply& in) {
    struct Head {
        be16 flags;
        uint8_t marker;
    };
    auto head = readField<Head>(in);
    // The short form of plain success. It sets these three members and leaves the others of the
    // SQLCA alone.
    if (head.marker == kAbsent && in.ok()) {
        in.ca.sqlcode = 0;
        memcpy(in.ca.sqlstate, "00000", sizeof in.ca.sqlstate);
        memcpy(in.ca.sqlerrp, stSqlStaticData.product->signature, sizeof in.ca.sqlerrp);
        return head.flags;
    }
    // Read into a copy, so that a reply that breaks off does not replace the caller's SQLCA. The
    // flags returned are then 0 and release nothing.
    auto outcome = readField<sqlca>(in);
    if (!in.ok()) return 0;
    outcome.sqlerrml = std::clamp<int16_t>(outcome.sqlerrml, 0, sizeof outcome.sqlerrmc);
    in.ca = outcome;
    return head.flags;
}

sqlcp_retflags sqlcp_get_data(sqlcp_reply& in, const sqlda* target, const sqlcp_ccb* cursor) {
    Routine routine(RoutineId::getData);
    sqlca& ca = in.ca;
    // With a cursor the values have the shape of its description and go through its scratch
    // buffer; without one they are read straight into the target's variables.
    const sqlda* description = cursor != nullptr ? cursor->description : target;
    const size_t wanted = target != nullptr ? columnCount(*target) : 0;
    if (description != nullptr && columnCount(*description) != wanted) {
        ca.sqlwarn[kAnyWarning] = ca.sqlwarn[kColumnCountWarning] = 'W';
    }

    if (readField<uint8_t>(in) == kAbsent) return 0;
    // Without a description the lengths of the values are unknown, so they can be neither read nor
    // skipped.
    if (description == nullptr) rejectReply(in);
    if (routine.failed(in.status, 1) || description == nullptr) return routine.status();

    SQLRXNLS conversion{};
    if (cursor != nullptr) conversion = conversionContext(in.connection.environment->codePage);
    // A later value must not clear a warning, nor turn an error into one.
    sqlca remembered;
    remembered.sqlcode = 0;
    const std::span<const sqlvar> columns = columnsOf(*description);
    for (size_t i = 0; i < columns.size(); ++i) {
        sbe16 indicator = 0;
        // A copy, so that the pointers set below do not end up in the cursor's description.
        sqlvar column = columns[i];
        if (cursor != nullptr) {
            column.sqldata = cursor->scratch;
            column.sqlind = &indicator;
        }
        if (!readValue(in, column, routine)) return routine.status();
        // With 5 columns described and 3 wanted, the last 2 are read to move past them but not
        // converted.
        if (cursor != nullptr && i < wanted) {
            if (ca.sqlcode < 0) remembered = ca;
            sqlrxext(&conversion, &column, &target->sqlvar[i], nullptr, &ca, nullptr);
        }
        // The latest error wins, and a warning is kept only while there is no error: SQLCODEs of
        // 1, then -2, then 3 leave -2.
        if (ca.sqlcode < 0 || (ca.sqlcode > 0 && remembered.sqlcode >= 0)) remembered = ca;
    }
    if (remembered.sqlcode != 0) ca = remembered;
    return routine.status();
}
