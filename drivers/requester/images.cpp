// The records of a request and a reply as they travel, and the lengths by which values travel.
#include "requester/images.h"

#include <cstring>

#include "common/bytes.h"

namespace {

/// The name without whatever lies behind it in its field.
sqlname boundedName(const sqlname& name) {
    // A length below 0 counts as 0, and one above the field as the field's size. The rest of the
    // copy stays zero, so leftover bytes do not travel.
    sqlname bounded{std::clamp<int16_t>(name.length, 0, sizeof name.data), {}};
    memcpy(bounded.data, name.data, bounded.length);
    return bounded;
}

}  // namespace

RequestImage imageOf(const sqljra& request) {
    RequestImage image{{},           request.length, request.version, request.requestClass,
                       request.type, request.code};
    memcpy(image.eyeCatcher, request.eyeCatcher, sizeof image.eyeCatcher);
    for (size_t i = 0; i < area::kCount; ++i) {
        const AreaDescriptor& descriptor = request.areas[i];
        image.areas[i] = {descriptor.length, descriptor.kind, pointerWord(descriptor.data)};
    }
    return image;
}

SqldaHeaderImage imageOf(const sqlda& area) {
    // The size covers all sqln entries, while sqld is cut to them: with sqln 10 and sqld 14 the
    // image has room for 10 entries and says sqld 10.
    SqldaHeaderImage image{.sqldabc = static_cast<int32_t>(sqldaImageSize(capacityOf(area))),
                           .sqln = area.sqln,
                           .sqld = static_cast<int16_t>(columnCount(area))};
    memcpy(image.sqldaid, area.sqldaid, sizeof image.sqldaid);
    return image;
}

SqlvarImage imageOf(const sqlvar& column) {
    return {column.sqltype, column.sqllen, pointerWord(column.sqldata), pointerWord(column.sqlind),
            boundedName(column.sqlname)};
}

CompoundImage imageOf(const sqlcmpnd& compound) {
    CompoundImage image{.count = compound.count,
                        .unused4 = compound.unused4,
                        .resultCount = compound.resultCount,
                        .results = pointerWord(compound.results),
                        .resultWord = compound.resultWord};
    for (size_t i = 0; i < compound.count && i < std::size(image.statements); ++i) {
        const SubStatement& statement = compound.statements[i];
        image.statements[i] = {statement.tag, pointerWord(statement.input),
                               pointerWord(statement.output)};
    }
    return image;
}

sqlvar describedColumn(const SqlvarImage& image) {
    sqlvar column{image.sqltype, image.sqllen, nullptr, nullptr, boundedName(image.name)};
    // A code page has 16 bits, too few to pass for an address.
    setDescribedCodePage(column, image.sqldata & UINT16_MAX);
    return column;
}

// Looks into the value itself, so sqldata has to point to one, with its prefix filled in if the
// type has a prefix.
uint32_t sqlcpdls(const sqlvar& column) {
    ValueShape shape = shapeOf(column);
    if (baseType(column) == sqltype::kTerminatedString) {
        size_t length = strnlen(reinterpret_cast<const char*>(column.sqldata), shape.capacity);
        // With a capacity of 10, the text abc travels as 4 bytes with its terminator; 10
        // characters without a terminator travel as 10.
        return std::min<size_t>(length + 1, shape.capacity);
    }
    if (shape.prefix == 0) return shape.capacity;
    ByteReader prefix({column.sqldata, shape.prefix});
    uint32_t count = shape.prefix == 1 ? prefix.read<uint8_t>() : prefix.read<be16>().get();
    // The prefix counts units, not bytes: a kVargraphic value with a count of 5 takes 2 + 5 * 2 =
    // 12 bytes.
    return shape.prefix + count * shape.unit;
}

// Needs no value, so it also works for a described column without a buffer. A kVarchar of length
// 100 gives 2 + 100 = 102.
uint32_t sqlcpdlr(const sqlvar& column) {
    ValueShape shape = shapeOf(column);
    return shape.prefix + shape.capacity;
}

// readOpenReply sizes the scratch buffer with this. The columns of a row use that buffer one after
// another, so the largest length is enough, not the sum. An area without entries gives 0.
uint32_t sqlcp_get_maxmem(const sqlda& area) {
    uint32_t largest = 0;
    for (size_t i = 0; i < capacityOf(area); ++i) {
        largest = std::max(largest, sqlcpdlr(area.sqlvar[i]));
    }
    return largest;
}
