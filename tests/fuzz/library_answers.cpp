/*
 * Turns one stream of fuzz bytes into the answers of the library doubles. answerLibraryCallsFrom
 * installs scripts by function name and a picker of outcomes. The scripts hold a reference to the
 * reader, so it must outlive them, and they read only when called, so what a byte means depends on
 * the order of the calls. Most records are built by readRecord and applyPatches, while answerFetch
 * stands apart and fills the columns of a query's row.
 */
#include "library_answers.h"

#include "admin_double.h"
#include "backend/sql/descriptor_area.h"
#include "vek/admin_client.h"
#include "vek/admin_config.h"
#include "vek/admin_history.h"
#include "vek/admin_recovery.h"
#include "vek/admin_tablespaces.h"
#include "vek/monitor.h"
#include "vek/sqlcodes.h"

namespace {

using Script = std::function<void(const LibraryCall&)>;

/// The SQLCODEs that some handler tells apart. Most bytes pick none of them, and mean success.
constexpr int32_t kOutcomes[] = {0, 1, -1, -290, 1014, -1093, 1606, 2165, 2541, -5060, 3107, 3799};

std::string readRecord(ByteReader& answers, size_t size) {
    Image record(size);
    applyPatches(record, answers);
    return record.bytes;
}

/// Fills the record of `size` bytes that an argument points at.
Script fill(ByteReader& answers, size_t argument, size_t size) {
    return [&answers, argument, size](const LibraryCall& call) {
        call.store(argument, readRecord(answers, size));
    };
}

Script fetchFromScan(ByteReader& answers, size_t size) {
    return [&answers, size](const LibraryCall& call) {
        *call.pointer<uint32_t>(3) = answers.read<uint8_t>();
        // One record is stored whatever count was read above, so the two can disagree.
        call.store(2, readRecord(answers, size));
    };
}

/// A count of records, each a type, a size and patches. The buffer may cut them short.
void takeSnapshot(ByteReader& answers, const LibraryCall& call) {
    call.store(5, readRecord(answers, sizeof(sqlm_collected)));
    std::string records;
    for (int count = answers.read<uint8_t>() % 8; count > 0; --count) {
        auto type = answers.read<uint8_t>();
        // From 8 to 2055 bytes, which leaves room for the size at 0 and the type at 4. The patches
        // come afterwards and may overwrite both.
        size_t size = 8 + answers.read<be16>() % 2048;
        Image record = Image(size).put32(0, size).put8(4, type);
        applyPatches(record, answers);
        records += record.bytes;
    }
    call.store(4, records.substr(0, call.arguments[3]));
}

void fetchHistory(ByteReader& answers, const LibraryCall& call) {
    // Once the input is used up, this stops a caller that fetches until an error.
    if (answers.remaining() == 0) commandSqlca().sqlcode = -1;
    // Has to be read before the store, which overwrites the entry that holds it.
    size_t slots = call.pointer<HistoryEntry>(2)->slotsAllocated;
    call.store(2, readRecord(answers, sizeof(HistoryEntry) + slots * sizeof(HistoryTablespace)));
    // Thousands of names would only make the run slow.
    call.pointer<HistoryEntry>(2)->slotsNeeded &= 0xFF;
}

/// Sets the first two bytes of some values, which is all the room that every one of them has.
Script readConfiguration(ByteReader& answers, size_t countArgument) {
    return [&answers, countArgument](const LibraryCall& call) {
        auto* entries = call.pointer<ConfigEntry>(countArgument + 1);
        for (int count = answers.read<uint8_t>() % 16; count > 0; --count) {
            // The array follows its count in the argument list, and the modulo keeps the index
            // inside it: byte 200 with 30 entries picks entry 20. The count must not be 0.
            size_t index = answers.read<uint8_t>() % call.arguments[countArgument];
            *static_cast<be16*>(entries[index].value) = answers.read<be16>();
        }
    };
}

Script listIndoubt(ByteReader& answers) {
    return [&answers](const LibraryCall& call) {
        // Static because the caller is given a pointer to the entries, which must outlive this
        // call. Both functions scripted with it share the list, so the next call of either
        // replaces it.
        static std::vector<NvxIndoubtEntry> entries;
        entries = std::vector<NvxIndoubtEntry>(answers.read<be16>() % 512);
        *call.pointer<const void*>(0) = entries.data();
        *call.pointer<be32>(1) = entries.size();
    };
}

}  // namespace

void applyPatches(Image& image, ByteReader& input) {
    size_t size = image.bytes.size();
    for (int patches = input.read<uint8_t>() % 16; patches > 0; --patches) {
        // In an image of 100 bytes, an offset of 250 lands at 50, and a patch of 80 is cut to 50
        // though all 80 are taken from the input. The image must not be empty.
        size_t offset = input.read<be16>() % size;
        image.put(offset, slice(asText(input.take(input.read<uint8_t>())), 0, size - offset));
    }
}

void answerLibraryCallsFrom(ByteReader& answers) {
    // Drops scripts that still refer to the reader of an earlier run.
    library = {};
    library.otherOutcome = [&answers] {
        size_t pick = answers.read<uint8_t>();
        // Byte 3 picks -290; 12 and above give 0.
        return pick < std::size(kOutcomes) ? kOutcomes[pick] : 0;
    };
    library.scripts = {
        {"sqleatin_api", fill(answers, 3, sizeof(sqlca))},
        {"sqleqryc_api",
         [&answers](const LibraryCall& call) {
             call.store(0, readRecord(answers, call.arguments[1] * sizeof(ClientSetting)));
         }},
        {"sqlurllf_api", fill(answers, 7, 28)},
        {"sqlfxdb", readConfiguration(answers, 1)},
        {"sqlfxsys", readConfiguration(answers, 0)},
        {"sqlcspqy", listIndoubt(answers)},
        {"sqlxhqry", listIndoubt(answers)},
        {"sqlmon", fill(answers, 2, monitor::kGroupCount * sizeof(sqlm_recording_group))},
        {"sqlmonsz",
         [&answers](const LibraryCall& call) {
             *call.pointer<uint32_t>(3) = answers.read<be16>();
         }},
        {"sqlmonss", [&answers](const LibraryCall& call) { takeSnapshot(answers, call); }},
        {"sqluhops", fill(answers, 3, sizeof(be16))},
        {"sqluhgne", [&answers](const LibraryCall& call) { fetchHistory(answers, call); }},
        {"sqlbftsq", fetchFromScan(answers, sizeof(TablespaceRecord))},
        {"sqlbgtss", fill(answers, 2, sizeof(TablespaceStatistics))},
        {"sqlbftcq", fetchFromScan(answers, sizeof(ContainerRecord))},
    };
}

void answerFetch(sqlda& area, sqlca& outcome, ByteReader& answers) {
    // Only the SQLCODE tells the end; the loop below still goes over the columns.
    if (answers.remaining() == 0) outcome.sqlcode = sqlcode::kNoMoreRows;
    int index = 0;
    for (sqlvar& column : columnsOf(area)) {
        unsigned size = 0;
        sqlca unused{};
        clp_get_sqldata_size(&area, index++, &size, &unused);
        copyBytes({column.sqldata, size}, answers.take(answers.read<uint8_t>()));
    }
}
