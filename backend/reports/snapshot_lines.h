// The tables in which a snapshot's formatters describe their lines, and the one walker over them.
#pragma once

#include <cstdint>
#include <span>

#include "backend/reports/monitor_buffer.h"
#include "backend/reports/report.h"

/// Where a line's value lies in its record and how it reads.
struct SnapshotValue {
    enum class Form : uint8_t {
        u32,
        u16,
        time,
        seconds,
        text,
        longText,
        code,
        code16,
        choice,
        // These three come from sqlm_collected, not from the record.
        snapshotTime,
        instance,
        nodeType,
    };
    /// What must hold at `testOffset` for the value not to be empty.
    enum class Test : uint8_t { none, notZero, one, notBlank };

    Form form;
    uint16_t offset = 0;
    uint16_t detail = 0;  ///< the size of a text; the message that a code counts from
    Test test = Test::none;
    uint16_t testOffset = 0;

    // The same value, shown only if the word `at` an offset (or its own first word) is not 0, only
    // if that word is 1, or only if its own first character is not a blank.
    constexpr SnapshotValue ifSet(uint16_t at) const {
        return {form, offset, detail, Test::notZero, at};
    }
    constexpr SnapshotValue ifSet() const { return ifSet(offset); }
    constexpr SnapshotValue ifOne(uint16_t at) const {
        return {form, offset, detail, Test::one, at};
    }
    constexpr SnapshotValue unlessBlank() const {
        return {form, offset, detail, Test::notBlank, offset};
    }
};

namespace snapshot {

using Form = SnapshotValue::Form;

constexpr SnapshotValue u32At(uint16_t offset) { return {Form::u32, offset}; }
constexpr SnapshotValue u16At(uint16_t offset) { return {Form::u16, offset}; }
constexpr SnapshotValue timeAt(uint16_t offset) { return {Form::time, offset}; }
constexpr SnapshotValue secondsAt(uint16_t offset) { return {Form::seconds, offset}; }
constexpr SnapshotValue textAt(uint16_t offset, uint16_t size) {
    return {Form::text, offset, size};
}
/// The line's message is a pattern.
constexpr SnapshotValue longTextAt(uint16_t offset) { return {Form::longText, offset, 256}; }
constexpr SnapshotValue codeAt(uint16_t offset, uint16_t base) {
    return {Form::code, offset, base};
}
constexpr SnapshotValue code16At(uint16_t offset, uint16_t base) {
    return {Form::code16, offset, base};
}
/// A code from 0 to 2; a fourth message stands for all others.
constexpr SnapshotValue choiceAt(uint16_t offset, uint16_t base) {
    return {Form::choice, offset, base};
}

inline constexpr SnapshotValue kSnapshotTime{Form::snapshotTime};
inline constexpr SnapshotValue kInstance{Form::instance};
inline constexpr SnapshotValue kNodeType{Form::nodeType};

/// In place of the recording group of a value that is always collected.
inline constexpr int kAlways = -1;

}  // namespace snapshot

struct SnapshotLine {
    int32_t message;
    SnapshotValue value;
    int group = snapshot::kAlways;  ///< the recording group that the value needs
    int catmsg = kInGroup;
};

void printLines(Report& report, std::span<const SnapshotLine> lines, Bytes record,
                const sqlm_collected& collected);

/// Takes the next record and prints it under a title. Returns it, or null when the walk has ended.
template <typename Record>
const Record* printRecord(Report& report, int32_t title, std::span<const SnapshotLine> lines,
                          RecordStream& records, const sqlm_collected& collected) {
    const Record* record = records.next<Record>();
    if (record == nullptr) return nullptr;
    report.title(title);
    printLines(report, lines, bytesOf(*record), collected);
    return record;
}

/// Hands up to `count` records to `print`, as long as the report and the walk go on.
template <typename Record, typename Print>
void printEach(Report& report, uint32_t count, RecordStream& records, const Print& print) {
    for (; count > 0 && report.ok(); --count) {
        const Record* record = records.next<Record>();
        if (record == nullptr) return;
        print(*record);
    }
}
