// The descriptor areas and input values of one statement.
#include "requester/variables.h"

namespace {

/// Indicator words in the image of an output area.
constexpr uint32_t kHasIndicator = 0;
constexpr uint32_t kNoIndicator = UINT32_MAX;

int16_t indicatorOf(const sqlvar& column) {
    return isNullable(column) && column.sqlind != nullptr ? column.sqlind->get() : 0;
}

size_t indicatorSize(const sqlvar& column) { return isNullable(column) ? sizeof(sbe16) : 0; }

sqlcp_retflags appendImage(sqlcp_request& out, const sqlda& area) {
    SqldaHeaderImage header = imageOf(area);
    sqlcp_retflags status = sqlcpmd(out, &header, sizeof header);
    for (const sqlvar& column : columnsOf(area)) {
        if (hasEnded(status)) break;
        SqlvarImage image = imageOf(column);
        status |= sqlcpmd(out, &image, sizeof image);
    }
    return status;
}

}  // namespace

bool sqlcpreq_varlenset(const sqlda& input, sqlcplen& lengths, be32*& next) {
    for (const sqlvar& column : columnsOf(input)) {
        uint32_t length = indicatorOf(column) < 0 ? 0 : sqlcpdls(column);
        if (length > sqlcpdlr(column)) return false;
        *next++ = length;
        lengths.inputData += length + indicatorSize(column);
    }
    return true;
}

void sqlcpreq_outdalen(const sqlda& output, sqlcplen& lengths) {
    for (const sqlvar& column : columnsOf(output)) {
        lengths.outputData += sqlcpdlr(column) + indicatorSize(column);
    }
}

void sqlcpreq_outdalen_setind(const sqlda& output, MutableBytes image, sqlcplen& lengths) {
    sqlcpreq_outdalen(output, lengths);
    ByteWriter writer(image);
    writer.write(imageOf(output));
    for (const sqlvar& column : columnsOf(output)) {
        SqlvarImage entry = imageOf(column);
        entry.sqlind = column.sqlind != nullptr ? kHasIndicator : kNoIndicator;
        writer.write(entry);
    }
}

sqlcp_retflags sqlcpreq_sendDAs(sqlcp_request& out, const sqlda* input, const be32*& sendLengths,
                                Bytes outputImage) {
    Routine routine(RoutineId::sendDescriptors);
    if (input != nullptr && routine.failed(appendImage(out, *input), 1)) return routine.status();
    if (!outputImage.empty() &&
        routine.failed(sqlcpmd(out, outputImage.data(), outputImage.size()), 2)) {
        return routine.status();
    }
    if (input == nullptr || sendLengths == nullptr) return routine.status();

    for (const sqlvar& column : columnsOf(*input)) {
        sbe16 indicator = indicatorOf(column);
        if (isNullable(column) &&
            routine.failed(sqlcpmd(out, &indicator, sizeof indicator), indicator != 0 ? 3 : 4)) {
            break;
        }
        uint32_t length = *sendLengths++;
        if (length != 0 && routine.failed(sqlcpmd(out, column.sqldata, length), 5)) break;
    }
    return routine.status();
}
