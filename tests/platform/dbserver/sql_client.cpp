/*
 * Runs SQL through the sqla run-time calls and turns fetched rows into text. Statements pass
 * through SqlClient::call or callWithTexts, which do their work between sqlastrt and sqlastop and
 * return the code left in ca. Variables owns a descriptor area and the buffers its columns point
 * into. To read rows, open has the prepare describe the columns, gives them buffers and opens the
 * cursor; query then fetches to the end and closes it.
 */
#include "sql_client.h"

#include <bit>

#include "vek/value_text.h"

namespace {

constexpr int kInputArea = 1;
constexpr int kOutputArea = 2;

std::string valueOf(const sqlvar& column) {
    // A column that is not nullable has a null sqlind, so the type must be tested before the
    // indicator is read.
    if (isNullable(column) && *column.sqlind < 0) return "NULL";
    size_t length = column.sqllen;
    // The two extra bytes are for a VARCHAR, which keeps its length in front of up to sqllen bytes
    // of text. giveBuffers makes every buffer that much larger.
    ByteReader data({column.sqldata, length + sizeof(be16)});
    char text[kDecimalTextSize];
    switch (baseType(column)) {
        case sqltype::kSmallint: return std::to_string(data.read<sbe16>());
        case sqltype::kInteger: return std::to_string(data.read<sbe32>());
        case sqltype::kFloat: return std::to_string(std::bit_cast<double>(data.read<be64>().get()));
        case sqltype::kDecimal:
            sqlrxd2a(column.sqldata, text, precisionOf(column), scaleOf(column));
            return text;
        case sqltype::kVarchar:
        case sqltype::kLongVarchar: return std::string(asText(data.take(data.read<be16>())));
        default: return std::string(fieldText(asText(data.take(length))));
    }
}

}  // namespace

Variables::Variables(size_t entries) : memory_(sqldaSize(entries), '\0') {
    area()->sqln = static_cast<int16_t>(entries);
}

void Variables::giveBuffers(sqlvar& column, std::string bytes, int16_t indicator) {
    bytes.resize(column.sqllen + sizeof(be16));
    // The descriptor keeps raw pointers into both deques. A deque leaves its elements in place
    // when it grows at the end; a vector would move them and leave earlier columns pointing at
    // freed memory.
    column.sqldata = reinterpret_cast<uint8_t*>(buffers_.emplace_back(std::move(bytes)).data());
    column.sqlind = isNullable(column) ? &indicators_.emplace_back(indicator) : nullptr;
}

Variables& Variables::add(int type, int length, std::string bytes, int16_t indicator) {
    sqlvar& column = area()->sqlvar[area()->sqld];
    area()->sqld += 1;
    column = {static_cast<int16_t>(type), static_cast<int16_t>(length)};
    giveBuffers(column, std::move(bytes), indicator);
    return *this;
}

void Variables::allocate() {
    for (int i = 0; i < area()->sqld; ++i) giveBuffers(area()->sqlvar[i], {}, 0);
}

std::string Variables::row() {
    std::string text;
    for (int i = 0; i < area()->sqld; ++i) text += (i > 0 ? "|" : "") + valueOf(area()->sqlvar[i]);
    return text;
}

void SqlClient::usePackage(std::string_view name, std::string_view token) {
    padText(program_.creator, "NULLID");
    padText(program_.package, name);
    padText(program_.token, token);
}

int SqlClient::call(CallType type, uint16_t section, const char* text, sqlda* input,
                    sqlda* output) {
    // The sqlca is named here, at the start, and is read after sqlastop. The areas and the text
    // must be handed over before sqlacall, which refers to the areas by number, with 0 for none.
    sqlastrt(&program_, &info_, &ca);
    if (input) sqlausda(kInputArea, input, nullptr);
    if (output) sqlausda(kOutputArea, output, nullptr);
    if (text) sqlastls(0, text, nullptr);
    sqlacall(type, section, input ? kInputArea : 0, output ? kOutputArea : 0, nullptr);
    sqlastop(nullptr);
    return ca.sqlcode;
}

int SqlClient::callWithTexts(CallType type, uint16_t code, const std::vector<std::string>& texts) {
    std::vector<sqla_host_variable> variables;
    variables.reserve(texts.size());
    for (const std::string& text : texts) {
        // The length includes the terminating zero. The entries point into `texts`, which
        // therefore has to stay unchanged until the call is over.
        variables.push_back(
            {sqltype::kTerminatedString, static_cast<int32_t>(text.size() + 1), text.c_str()});
    }
    sqlastrt(&program_, &info_, &ca);
    sqlaaloc(kInputArea, variables.size(), 1, nullptr);
    sqlasetd(kInputArea, 0, variables.size(), variables.data(), nullptr);
    sqlacall(type, code, kInputArea, 0, nullptr);
    sqlastop(nullptr);
    return ca.sqlcode;
}

int SqlClient::callBound(CallType type, uint16_t section, const std::string& text, sqlda* output) {
    // The first use of a package may find it unbound: bind it and try once more. If the bind
    // fails, ca holds the bind's error and that is what the caller gets.
    if (call(type, section, text.c_str(), nullptr, output) == sqlcode::kPackageNotFound &&
        sqlabind_util(&ca) == 0) {
        call(type, section, text.c_str(), nullptr, output);
    }
    return ca.sqlcode;
}

int SqlClient::connect(const std::vector<std::string>& texts) {
    // One text is the database alone; otherwise the user and password follow it.
    ConnectCode code = texts.size() == 1 ? ConnectCode::database : ConnectCode::databaseWithUser;
    return callWithTexts(CallType::connect, static_cast<uint16_t>(code), texts);
}

int SqlClient::manage(ConnectionCode code, const std::vector<std::string>& texts) {
    return callWithTexts(CallType::connection, static_cast<uint16_t>(code), texts);
}

int SqlClient::execute(const std::string& text) {
    return callBound(CallType::executeImmediate, kSectionCount, text, nullptr);
}

int SqlClient::fetch(uint16_t section, Variables& row) {
    return call(CallType::fetch, section, nullptr, nullptr, row.area());
}

int SqlClient::open(uint16_t section, const std::string& text, Variables& row, sqlda* input) {
    // Only a negative code stops here, so a prepare that ends with a warning still opens the
    // cursor.
    if (callBound(CallType::prepare, section, text, row.area()) < 0) return ca.sqlcode;
    row.allocate();
    return call(CallType::open, section, nullptr, input);
}

std::string SqlClient::query(const std::string& text, sqlda* input) {
    Variables row;
    if (open(kQuerySection, text, row, input) < 0) return std::to_string(ca.sqlcode);
    std::string rows;
    // A positive code other than the end of rows is a warning about a row that did arrive, so the
    // row is kept with the code behind it, as in "abc +9101;".
    while (fetch(kQuerySection, row) >= 0 && ca.sqlcode != sqlcode::kNoMoreRows) {
        rows += row.row() + (ca.sqlcode != 0 ? " +" + std::to_string(ca.sqlcode) : "") + ";";
    }
    // The close overwrites ca, so the code that ended the fetches is put back for the result and
    // for callers that look at ca afterwards.
    sqlca last = ca;
    call(CallType::close, kQuerySection);
    ca = last;
    return ca.sqlcode < 0 ? rows + std::to_string(ca.sqlcode) : rows;
}

int connectionState() {
    char name[kDatabaseNameSize];
    char alias[kDatabaseNameSize];
    return sqleapst(name, alias, "");
}
