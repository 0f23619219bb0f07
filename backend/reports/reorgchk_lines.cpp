// The lines of REORGCHK's two reports. Their column titles are the front end's.

#include <cmath>

#include "backend/process/catalog_lines.h"
#include "backend/process/helpers.h"
#include "backend/process/replies.h"
#include "backend/reports/reorgchk.h"

namespace {

// Turns a clp_reorgchk_result into one line of text and sends it. Both format routines build a
// ReorgLine as a chain: the constructor writes the two names, the calls that follow append values
// in column order, and send() closes the line. The marks of the measures gather aside in flags_
// while the values are written, so send() has to end the chain. The result of sending goes back to
// the caller.
constexpr int32_t kTableHeading = 5003;

constexpr size_t kCreatorWidth = 8;
constexpr size_t kNameWidth = 18;

/// Builds a line field by field, each followed by a blank.
class ReorgLine {
public:
    ReorgLine(std::string_view creator, std::string_view name, bool noStatistics)
        : noStatistics_(noStatistics) {
        addName(creator, kCreatorWidth);
        addName(name, kNameWidth);
    }

    ReorgLine& statistic(float value, int width) {
        char text[64];
        clp_format_float(value, width, text);
        return add(text, width);
    }

    ReorgLine& number(int32_t value, int width) { return add(NumberText(value), width); }

    /// A measure that does not apply is neither shown nor flagged.
    ReorgLine& measure(Measure shown, int width, bool applies = true) {
        // Marks keep the order of the calls: a flagged F1, an F2 that does not apply and a good F3
        // give "*--". Without statistics the calc routines can return before they set the
        // measures, so the mark is then '-' whatever `flagged` holds.
        flags_[measures_++] = applies && shown.flagged && !noStatistics_ ? '*' : '-';
        return applies ? number(shown.value, width) : add("-", width);
    }

    int send(int last) {
        line_.format("%-4s\n", flags_);
        return clp_send_msgline(0, last);
    }

private:
    /// Pads by screen columns, which in a multi-byte code page can be fewer than the bytes.
    void addName(std::string_view name, size_t width) {
        name = slice(name, 0, width);
        size_t columns = name.size();
        if (isMultiByteClient()) columns = clp_find_width(name, clpbGlob.locale.codepage);
        // The extra column is the blank behind the field: a creator of 3 columns gets 6 blanks,
        // one of 8 gets 1.
        line_.append(name).append(' ', width + 1 - columns);
    }

    ReorgLine& add(std::string_view text, int width) {
        // The dash is padded like a value, so the columns stay aligned. Names do not pass through
        // here and are shown even without statistics.
        if (noStatistics_) text = "-";
        line_.format("%*.*s ", width, static_cast<int>(text.size()), text.data());
        return *this;
    }

    TextWriter line_ = newLine();
    bool noStatistics_;
    // Room for three marks and the terminating zero that "%-4s" needs; a fourth measure would
    // overwrite the zero.
    char flags_[4] = {};
    size_t measures_ = 0;
};

}  // namespace

void clp_format_float(float value, int width, std::span<char> out) {
    constexpr int kExponentFormOverhead = 6;  // "1.e+08"
    // At width 5, 99999 is written in full and 100000 becomes "1e+05". Width 8 leaves a precision
    // of 2, so "1.00e+08" fills it exactly.
    if (value >= pow(10, width)) {
        int precision = width > kExponentFormOverhead ? width - kExponentFormOverhead : 0;
        TextWriter(out).format("%.*e", precision, value);
    } else {
        TextWriter(out).format("%*d", width, toInteger(value).value_or(kNotCollected));
    }
}

int clp_reorgchk_format_table(clp_reorgchk_result* result, int last) {
    const clp_reorgchk_result& r = *result;
    // Counted before sending, so a line that fails is counted too.
    parameters<clpParm_sqlreorgchk>().tableLines += 1;
    return ReorgLine(r.tableCreator, r.tableName, r.noStatistics)
        .statistic(r.card, 7)
        .statistic(r.overflow, 5)
        .statistic(r.npages, 5)
        .statistic(r.fpages, 5)
        .statistic(r.tsize, 8)
        .measure(r.f1, 3)
        .measure(r.f2, 3, r.fpages != 1)
        .measure(r.f3, 3)
        .send(last);
}

int clp_reorgchk_format_index(clp_reorgchk_result* result, int last) {
    const clp_reorgchk_result& r = *result;
    if (r.newTable && last == 0) {
        char table[2 * sizeof(CatalogName)];
        TextWriter(table).format("%s.%s", r.tableCreator, r.tableName);
        if (int sent = sendMessage(kTableHeading, 0, {table}); sent != kGoOn) return sent;
    }
    // A tree of one level has no level to lose, so F6 does not apply to it.
    return ReorgLine(r.indexCreator, r.indexName, r.noStatistics)
        .statistic(r.card, 6)
        .statistic(r.nleaf, 5)
        .number(r.nlevels, 5)
        .statistic(r.isize, 5)
        .statistic(r.fullkeycard, 6)
        .measure(r.f4, 4)
        .measure(r.f5, 4, r.nleaf != 1)
        .measure(r.f6, 4, r.nlevels != 1)
        .send(last);
}
