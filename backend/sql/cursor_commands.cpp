// The commands on a declared cursor. One that finds no usable cursor runs nothing and replies with
// the cursor status.
#include <optional>

#include "backend/process/helpers.h"
#include "backend/process/replies.h"
#include "backend/sql/column_types.h"
#include "backend/sql/commands.h"
#include "backend/sql/cursor_table.h"
#include "backend/sql/descriptor_area.h"
#include "backend/sql/fetch_loop.h"
#include "backend/sql/parameters.h"
#include "backend/sql/statements.h"
#include "backend/sql/transactions.h"

namespace {

/// Large objects go to files named base.000 to base.999.
constexpr uint32_t kFileNumbers = 1000;
constexpr size_t kMaxFileBase = sizeof(FileReference::name) - std::string_view(".000").size();

CursorParameters& command() { return parameters<CursorParameters>(); }

/// Looks the command's cursor up and runs `action` on it, when it is usable.
int withCursor(int (*action)(clp_cursor_entry& cursor, uint16_t section)) {
    if (!isTerminated(command().name)) return refuseCommand();
    if (int result = clp_check_cursor()) return result;
    if (CursorStatus{command().status.get()} != CursorStatus::ok) return clp_send_cmdcb();
    uint16_t section = command().section;
    return action(clpbGlob.clp_cursor_table[section - 1], section);
}

int prepare(clp_cursor_entry& cursor, uint16_t section) {
    if (int result = releaseColumns(cursor)) return result;
    return clp_prep_sqlda(true, section, cursor.statement, clpbGlob.isolation, &cursor.area,
                          &cursor.layout, &cursor.ncols, &commandSqlca());
}

int declareCursor(clp_cursor_entry& cursor, uint16_t section) {
    if (int result = prepare(cursor, section)) return result;
    if (int result = clp_check_commit()) return result;
    if (commandSqlca().sqlcode < 0 && freeCursorSlot(section - 1) != kGoOn) return kStop;
    return clp_send_cmdcb();
}

int openCursor(clp_cursor_entry& cursor, uint16_t section) {
    sqlca& ca = commandSqlca();
    if (cursor.area == nullptr) {
        // It was declared on an earlier connection, and this one does not know it yet.
        if (int result = prepare(cursor, section)) return result;
        if (ca.sqlcode < 0) return releaseColumns(cursor) != kGoOn ? kStop : commitAndReply();
    }
    runWithBind([&] { return clp_open_funcs[clpbGlob.isolation](section, nullptr, &ca); });
    if (ca.sqlcode >= 0 || ca.sqlcode == sqlcode::kCursorAlreadyOpen) cursor.open = true;
    return commitAndReply();
}

int closeCursor(clp_cursor_entry& cursor, uint16_t section) {
    sqlca& ca = commandSqlca();
    runWithBind([&] { return clp_close_funcs[clpbGlob.isolation](section, &ca); });
    if (ca.sqlcode == 0 || ca.sqlcode == sqlcode::kCursorNotOpen) cursor.open = false;
    return commitAndReply();
}

int changeCurrentRow(clp_cursor_entry& /*cursor*/, uint16_t section) {
    char buffer[sizeof "SQLCUR200"];
    std::string_view name = TextWriter(buffer).format("SQLCUR%d", section).text();
    uint32_t offset = command().nameOffset;
    if (slice(fieldText(command().text), offset).size() < name.size()) return refuseCommand();
    padText(std::span(command().text).subspan(offset, name.size()), name);
    return executeAndReply(command().text);
}

void nameNextFile(sqlvar& column) {
    char buffer[sizeof(FileReference::name) + 1];
    TextWriter name(buffer);
    name.append(fieldText(command().fileBase)).format(".%3.3u", command().fileCounter.get());
    command().fileCounter += 1;

    auto& file = *reinterpret_cast<FileReference*>(column.sqldata);
    file = {.nameLength = static_cast<uint32_t>(name.size()), .options = command().fileOptions};
    padText(file.name, name.text(), '\0');
}

/// Points each large-object column at a file or at its buffer, as this FETCH asks, and lays the
/// columns out accordingly. The files are meant from the front end's directory, which is entered
/// for them. When the numbers have run out a column is printed, so that the file of an earlier row
/// is not written over. Returns a result when the command has ended.
std::optional<int> directLargeObjects(clp_cursor_entry& cursor, bool& inDirectory) {
    bool changed = false;
    std::span<sqlvar> columns = columnsOf(*cursor.area);
    for (size_t i = 0; i < columns.size(); ++i) {
        bool isFile = isFileReference(columns[i]);
        if (!isFile && !isLargeObject(columns[i])) continue;

        bool toFile = command().lobsToFiles != 0 && command().fileCounter < kFileNumbers;
        if (toFile && !inDirectory) {
            if (clp_chgcurdir(command().drive, command().directory) != 0) {
                command().chdirFailed = 1;
                return clp_send_cmdcb();
            }
            inDirectory = true;
        }
        if (toFile != isFile && clp_lob_setup(static_cast<int>(i), cursor.area) != kGoOn) {
            return kStop;
        }
        if (toFile) nameNextFile(columns[i]);
        changed = changed || toFile || isFile;
    }
    if (changed && clp_get_colpos(&cursor.layout, cursor.area, &cursor.ncols) != kGoOn) {
        return kStop;
    }
    return std::nullopt;
}

int fetchRows(clp_cursor_entry& cursor, uint16_t section, bool& inDirectory) {
    if (isDoubled(*cursor.area)) {
        if (std::optional<int> ended = directLargeObjects(cursor, inDirectory)) return *ended;
    }
    int result = clp_fetch_rows(command().allRows != 0, command().maxFetches, section,
                                cursor.layout, cursor.ncols, cursor.area);
    return result != kGoOn ? result : commitAndReply();
}

int fetchFromCursor(clp_cursor_entry& cursor, uint16_t section) {
    if (int result = clp_send_cmdcb()) return result;
    bool inDirectory = false;
    int result = fetchRows(cursor, section, inDirectory);
    return inDirectory ? leaveDirectory(result) : result;
}

}  // namespace

int clpbp_exe_sqldeclare() {
    if (command().name[0] == '\0' || !isTerminated(command().text)) return refuseCommand();
    return withCursor(declareCursor);
}

int clpbp_exe_sqlopen() { return withCursor(openCursor); }

int clpbp_exe_sqlclose() { return withCursor(closeCursor); }

int clpbp_exe_sqlcurupdel() {
    return isTerminated(command().text) ? withCursor(changeCurrentRow) : refuseCommand();
}

int clpbp_exe_sqlfetch() {
    bool filesCanBeNamed =
        fieldText(command().fileBase).size() <= kMaxFileBase && isTerminated(command().directory);
    if (command().lobsToFiles != 0 && !filesCanBeNamed) return refuseCommand();
    return withCursor(fetchFromCursor);
}
