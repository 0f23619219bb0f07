/*
 * Answers the calls that a precompiled statement makes from scripted results instead of a
 * database. A statement is a run of calls: sqlastrt starts it, sqlausda, sqlaaloc, sqlasetd or
 * sqlastls bind its area and text, sqlacall logs and performs it, and sqlastop drops what was
 * bound. That binding lasts for one run, while `sections` keeps a query and its row position from
 * PREPARE through OPEN to FETCH. The outcome reaches the caller through the sqlca given to
 * sqlastrt, not through a return value.
 */
#include "statement_double.h"

#include <bit>

#include "support/files.h"
#include "vek/sqlcodes.h"

namespace {

struct Section {
    ScriptedQuery query;
    size_t nextRow = 0;
};
// Looking up a new number adds an empty section, so DESCRIBE before PREPARE reports no columns. A
// new PREPARE replaces the query but leaves nextRow alone; OPEN sets that back.
std::map<int, Section> sections;

/// What has been bound since sqlastrt.
struct Bound {
    sqlca* outcome;
    sqlda* area;
    std::string text;
};
Bound bound;

const char* nameOf(CallType type) {
    switch (type) {
        case CallType::close: return "CLOSE";
        case CallType::closeSecondForm: return "CLOSE2";
        case CallType::commit: return "COMMIT";
        case CallType::describe: return "DESCRIBE";
        case CallType::executeImmediate: return "EXECUTE";
        case CallType::fetch: return "FETCH";
        case CallType::open: return "OPEN";
        case CallType::prepare: return "PREPARE";
        case CallType::rollback: return "ROLLBACK";
        case CallType::connect: return "CONNECT";
        case CallType::connection: return "CONNECTION";
    }
    return "?";
}

// Logs the call first, so that failing calls show too, then takes one code from the first matching
// key in map order. Of "FETCH" and "FETCH 1" the shorter is used up first, and "FETCH 1" also
// matches a call on section 12.
int32_t scriptedOutcome(const std::string& call) {
    statements.log += call + "\n";
    for (auto& [start, codes] : statements.outcomes) {
        if (!call.starts_with(start) || codes.empty()) continue;
        int32_t code = codes.front();
        codes.pop_front();
        return code;
    }
    return 0;
}

bool isLargeObject(int type) { return type >= sqltype::kBlob && type <= sqltype::kDbclob + 1; }

int32_t describe(const ScriptedQuery& query, sqlda& area) {
    int count = static_cast<int>(query.columns.size());
    bool doubled = false;
    for (const ScriptedColumn& column : query.columns) doubled |= isLargeObject(column.type);
    // Set before the size check, so that a caller with too small an area learns the count. Three
    // columns with a large object among them need six entries: with sqln 3 the result is 238 and
    // sqld is 3.
    area.sqld = count;
    if (area.sqln < (doubled ? 2 * count : count)) return doubled ? 238 : 0;

    if (doubled) area.sqldaid[kDoubledMarkIndex] = kDoubledMark;
    for (int i = 0; i < count; ++i) {
        const ScriptedColumn& column = query.columns[i];
        sqlvar& entry = area.sqlvar[i];
        entry.sqltype = column.type;
        entry.sqllen = isLargeObject(column.type) ? 0 : column.length;
        setDescribedCodePage(entry, column.codePage);
        entry.sqlname.length = column.name.size();
        padText(entry.sqlname.data, column.name, '#');
        // The secondary entries follow all the base entries, so with three columns the maximum of
        // column 0 is in entry 3.
        if (doubled) area.secondary[count + i].maxLength = column.length;
    }
    return 0;
}

// Needs an entry for each value of the row and a buffer of at least the value's size. An endless
// query must have a row, as the row count is the divisor. At the end nextRow stays put, so further
// fetches report the end again.
int32_t fetch(Section& section, sqlda& area) {
    if (section.query.endless) section.nextRow %= section.query.rows.size();
    if (section.nextRow == section.query.rows.size()) return sqlcode::kNoMoreRows;
    sqlvar* entry = area.sqlvar;
    for (const ScriptedValue& value : section.query.rows[section.nextRow++]) {
        if (isNullable(*entry)) *entry->sqlind = value ? 0 : -1;
        if (value && entry->sqltype < sqltype::kBlobFile) {
            memcpy(entry->sqldata, value->data(), value->size());
        }
        ++entry;
    }
    return 0;
}

int32_t perform(CallType type, int number, sqlda* output) {
    Section& section = sections[number];
    switch (type) {
        case CallType::prepare: section.query = statements.query(bound.text); [[fallthrough]];
        case CallType::describe: return output ? describe(section.query, *output) : 0;
        case CallType::open: section.nextRow = 0; return 0;
        case CallType::fetch: return fetch(section, *output);
        case CallType::connect: padText(bound.outcome->sqlerrp, "SQL02012"); return 0;
        default: return 0;
    }
}

template <typename Field>
std::string imageOf(Field field) {
    return std::string(asText(bytesOf(field)));
}

}  // namespace

std::string smallintValue(int16_t number) { return imageOf(sbe16(number)); }
std::string integerValue(int32_t number) { return imageOf(sbe32(number)); }
std::string floatValue(double number) { return imageOf(be64(std::bit_cast<uint64_t>(number))); }
// The length goes first, in two bytes: "four" gives 00 04 and then its four characters.
std::string varcharValue(const std::string& text) { return smallintValue(text.size()) + text; }
std::string lobValue(const std::string& data) { return integerValue(data.size()) + data; }

int sqlastrt(const sqla_program_id* program, sqla_rtinfo*, sqlca* ca) {
    statements.package = asText(bytesOf(*program));
    *ca = makeSqlca();
    bound = {ca};
    return 0;
}

int sqlausda(int id, sqlda* area, void*) {
    require(id == 1, "the id of the caller's area");
    bound.area = area;
    return 0;
}

// Starts the text with the mark that sqlacall looks for, as in "#4". It must run before sqlasetd,
// which appends to that text.
int sqlaaloc(int id, int, int statementId, void*) {
    require(id == 2, "the id of the host variables");
    bound.text = "#" + std::to_string(statementId);
    return 0;
}

int sqlasetd(int, int, int count, const sqla_host_variable* variables, void*) {
    for (const sqla_host_variable& variable : std::span(variables, count)) {
        bound.text.append(" ").append(static_cast<const char*>(variable.data));
        bound.text.append("/").append(std::to_string(variable.length));
    }
    return 0;
}

int sqlastls(uint32_t, const char* text, void*) {
    bound.text = text;
    return 0;
}

int sqlacall(CallType type, uint16_t section, int input, int output, void*) {
    require((input == 2) == bound.text.starts_with('#'), "host variables are the input");
    std::string call = std::string(nameOf(type)) + " " + std::to_string(section);
    if (!bound.text.empty()) call += " " + bound.text;

    sqlda* area = output != 0 ? bound.area : nullptr;
    int32_t scripted = scriptedOutcome(call);
    // A negative code skips the work. A positive one still does it and replaces its result, so a
    // scripted 100 on FETCH moves on a row all the same.
    int32_t own = scripted >= 0 ? perform(type, section, area) : 0;
    bound.outcome->sqlcode = scripted != 0 ? scripted : own;
    if (statements.afterCall) statements.afterCall(call, area, *bound.outcome);
    return 0;
}

int sqlastop(void*) {
    bound = {};
    return 0;
}

void resetStatements() {
    statements = {};
    sections.clear();
    bound = {};
}

int sqlabind_util(sqlca* ca) {
    *ca = makeSqlca(scriptedOutcome("BIND"));
    return 0;
}

int sqleapst(char* name, char* alias, const char*) {
    copyText({name, kDatabaseNameSize}, "SAMPLE");
    copyText({alias, kDatabaseNameSize}, "ALIAS");
    return statements.connectionState;
}

int sqleintr_api() {
    // Written out because ++ on a volatile is deprecated in C++20.
    statements.interrupts = statements.interrupts + 1;
    if (statements.onInterrupt) statements.onInterrupt();
    return 0;
}

/// A descriptor area is packed, so the leak checker must look for its pointers at every offset.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the checker looks for this name.
extern "C" const char* __lsan_default_options() { return "use_unaligned=1"; }
