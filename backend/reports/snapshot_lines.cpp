// Turning the values of a monitor record into lines.

#include "backend/reports/snapshot_lines.h"

#include <algorithm>

namespace {

using Form = SnapshotValue::Form;
using Test = SnapshotValue::Test;

// Turns the entries of a snapshot table into printed lines. For each entry printLines asks first
// whether the recording group was collected, then isShown whether the value passes its test, and
// only then lets writeValue format it. The text goes through a buffer on the stack to the report,
// which is also what stops the walk once it is no longer ok.
constexpr uint32_t kOtherChoice = 3;
constexpr uint32_t kOtherNodeType = 2;  ///< what a type that is not known reads as

template <typename Field>
Field fieldAt(Bytes record, size_t offset) {
    // The offset must lie within the record, since the rest of the record from there on is what
    // gets read.
    return ByteReader(record.subspan(offset)).read<Field>();
}

// The tests for 0 and 1 read a whole big-endian word, the test for a blank a single byte. The word
// tested may lie elsewhere than the value, so one word can govern several lines.
bool isShown(const SnapshotValue& value, Bytes record) {
    switch (value.test) {
        case Test::notZero: return fieldAt<be32>(record, value.testOffset) != 0;
        case Test::one: return fieldAt<be32>(record, value.testOffset) == 1;
        case Test::notBlank: return record[value.testOffset] != ' ';
        case Test::none: break;
    }
    return true;
}

TextWriter& writeValue(TextWriter& out, const SnapshotValue& value, Bytes record,
                       const sqlm_collected& collected) {
    // All three readings are made whatever the form is. The forms that take their value from
    // `collected` have offset 0 and ignore them.
    uint32_t word = fieldAt<be32>(record, value.offset);
    uint16_t half = fieldAt<be16>(record, value.offset);
    auto time = fieldAt<MonitorTime>(record, value.offset);
    switch (value.form) {
        case Form::u32: return out.append(NumberText(word));
        case Form::u16: return out.append(NumberText(half));
        case Form::time: return out.append(TimeText(time));
        case Form::seconds:
            return out.format("%u.%06u", time.seconds.get(), time.microseconds.get());
        case Form::text:
        case Form::longText:
            return out.append(strippedText(asText(record.subspan(value.offset, value.detail))));
        case Form::code: return out.append(codeText(value.detail, word));
        case Form::code16: return out.append(codeText(value.detail, half));
        // Codes above 2 share the fourth message: 1 stays 1, while 7 becomes 3.
        case Form::choice: return out.append(codeText(value.detail, std::min(word, kOtherChoice)));
        case Form::snapshotTime: return out.append(TimeText(collected.taken));
        case Form::instance: return out.append(strippedText(collected.instance));
        case Form::nodeType: {
            uint32_t type =
                collected.nodeType < kNodeTypes ? collected.nodeType.get() : kOtherNodeType;
            return out.append(codeText(kNodeTypeBase, type));
        }
    }
    return out;
}

}  // namespace

void printLines(Report& report, std::span<const SnapshotLine> lines, Bytes record,
                const sqlm_collected& collected) {
    for (const SnapshotLine& line : lines) {
        if (!report.ok()) return;
        char text[kMessageSize];
        TextWriter out(text);
        // The group is checked before the value's own test, so a value that was not collected says
        // so even where its test would have left it empty.
        if (line.group != snapshot::kAlways && !isRecorded(collected, line.group)) {
            out.append(MessageText(kNotCollectedMessage, kMessageWidth));
        } else if (isShown(line.value, record)) {
            writeValue(out, line.value, record, collected);
        }
        // This runs also when nothing was written: a value that fails its test gives a line with
        // an empty text, not a missing line.
        report.value(line.message, out.text(), line.value.form == Form::longText, line.catmsg);
    }
}
