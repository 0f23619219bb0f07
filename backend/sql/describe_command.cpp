// DESCRIBE: the descriptor area of a statement, a line for each column.
#include "backend/process/catalog_lines.h"
#include "backend/process/replies.h"
#include "backend/sql/column_types.h"
#include "backend/sql/commands.h"
#include "backend/sql/descriptor_area.h"
#include "backend/sql/parameters.h"
#include "backend/sql/statements.h"
#include "backend/sql/transactions.h"

namespace {

// Answers DESCRIBE by preparing the statement without row buffers and listing what the area then
// holds. The reply with the sizes goes out first, followed by title, sizes, heading, one line per
// column and a closing line. An SQL error ends the command with the reply alone. The area is
// released on every path, and a failure to do so overrides the earlier result.
constexpr int32_t kTitle = 5240;
constexpr int32_t kSizes = 5241;
constexpr int32_t kHeading = 5242;
constexpr int32_t kDoubledHeading = 5243;

constexpr int kNameWidth = 30;
constexpr int kTypeNameWidth = 27;

void appendName(TextWriter& line, const sqlname& name, int width) {
    // Longer names are cut: at width 30, a name of 40 bytes shows its first 30. The explicit
    // precision is needed because the slice has no terminator.
    std::string_view text = slice(nameText(name), 0, width);
    line.format("   %-*.*s", width, static_cast<int>(text.size()), text.data());
}

int sendColumn(const sqlvar& column, const SecondarySqlvar* secondary) {
    TextWriter line = newLine();
    line.format(" %-7d  ", column.sqltype.get());
    // A decimal's length word holds precision and scale together. Both forms fill six places, so
    // the columns stay aligned: precision 5 and scale 2 print as "  5, 2".
    if (baseType(column) == sqltype::kDecimal) {
        line.format("%3d,%2d", precisionOf(column), scaleOf(column));
    } else {
        line.format("%6d", column.sqllen.get());
    }
    line.format("  %14d", column.sqlname.length.get());
    appendName(line, column.sqlname, kNameWidth);
    if (secondary != nullptr) {
        line.format("  %10d  %23d", secondary->maxLength.get(), secondary->typeName.length.get());
        appendName(line, secondary->typeName, kTypeNameWidth);
    }
    line.append('\n');
    return clp_send_msgline(0, 0);
}

int sendSizes(const clpParm_sqldescribe& sizes) {
    return sendMessage(kSizes, 0,
                       {NumberText(sizes.sqldabc), NumberText(sizes.sqln), NumberText(sizes.sqld)});
}

int describe(const sqlda& area) {
    if (int result = clp_check_commit()) return result;
    if (commandSqlca().sqlcode < 0) return clp_send_cmdcb();

    auto& command = parameters<clpParm_sqldescribe>();
    // Counts the allocated entries, not the columns, and uses the image sizes instead of the
    // area's own byte count.
    command.sqldabc = kSqldaImageHeader + kSqlvarImageSize * area.sqln;
    command.sqln = area.sqln;
    command.sqld = area.sqld;
    if (int result = clp_send_cmdcb()) return result;

    if (int result = sendBlankLine()) return result;
    if (int result = sendMessage(kTitle, 1)) return result;
    if (int result = sendSizes(command)) return result;
    if (int result = sendMessage(isDoubled(area) ? kDoubledHeading : kHeading, 0)) return result;
    int index = 0;
    for (const sqlvar& column : columnsOf(area)) {
        if (int result = sendColumn(column, secondaryOf(area, index++))) return result;
    }
    return sendClosingLine(1);
}

}  // namespace

int clpbp_exe_sqldescribe() {
    auto& text = parameters<clpParm_sqldescribe>().text;
    if (!isTerminated(text)) return refuseCommand();

    sqlda* area = nullptr;
    // A null layout also skips the adjustment for printing, so the lengths shown are those the
    // database reported.
    int result = clp_prep_sqlda(false, kQuerySection, text, clpbGlob.isolation, &area, nullptr,
                                nullptr, &commandSqlca());
    if (result == kGoOn) result = describe(*area);
    // No column has a buffer here, so releasing the area itself is enough.
    return clp_sqlda(false, 0, &area) != kGoOn ? kStop : result;
}
