#include "engine.h"

namespace {

constexpr int kLockWaitMilliseconds = 30'000;

int32_t sqlcodeOf(int result) {
    switch (result) {
        case SQLITE_ERROR:
        case SQLITE_MISMATCH:
        case SQLITE_RANGE:
        case SQLITE_TOOBIG: return sqlcode::kBadStatement;
        case SQLITE_AUTH: return sqlcode::kNotAllowed;
        case SQLITE_CONSTRAINT: return sqlcode::kConstraintViolated;
        case SQLITE_BUSY:
        case SQLITE_LOCKED: return sqlcode::kLocked;
        case SQLITE_INTERRUPT: return sqlcode::kInterrupted;
        default: return sqlcode::kEngineFailure;
    }
}

}  // namespace

Database openDatabase(const std::string& path, bool create) {
    sqlite3* opened = nullptr;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    int result = sqlite3_open_v2(path.c_str(), &opened, flags, nullptr);
    Database database(opened);
    if (result != SQLITE_OK) return nullptr;
    sqlite3_busy_timeout(opened, kLockWaitMilliseconds);
    return database;
}

Outcome lastFailure(sqlite3* database) {
    constexpr std::string_view kMore = "...";
    std::string text = sqlite3_errmsg(database);
    if (text.size() > sizeof sqlca::sqlerrmc) {
        text.resize(wholeCharacters(text, sizeof sqlca::sqlerrmc - kMore.size()).size());
        text += kMore;
    }
    return {sqlcodeOf(sqlite3_errcode(database)), text};
}

Query::Query(sqlite3* database, std::string_view sql, Parameters parameters) : database_(database) {
    sqlite3_stmt* prepared = nullptr;
    if (sqlite3_prepare_v2(database, sql.data(), sql.size(), &prepared, nullptr) != SQLITE_OK) {
        outcome_ = lastFailure(database);
        return;
    }
    statement_.reset(prepared);
    int position = 0;
    for (std::string_view text : parameters) {
        sqlite3_bind_text(prepared, ++position, text.empty() ? "" : text.data(), text.size(),
                          SQLITE_TRANSIENT);
    }
}

bool Query::next() {
    if (outcome_.failed()) return false;
    int result = sqlite3_step(statement());
    if (result != SQLITE_ROW && result != SQLITE_DONE) outcome_ = lastFailure(database_);
    return result == SQLITE_ROW;
}

std::string Query::text(int column) const {
    const unsigned char* value = sqlite3_column_text(statement(), column);
    return value ? reinterpret_cast<const char*>(value) : "";
}

Outcome execute(sqlite3* database, std::string_view sql, Parameters parameters) {
    Query query(database, sql, parameters);
    while (query.next()) {
    }
    return query.outcome();
}

std::string_view textOf(sqlite3_value* value) {
    const auto* data = static_cast<const char*>(sqlite3_value_blob(value));
    return {data, static_cast<size_t>(sqlite3_value_bytes(value))};
}

std::string_view wholeCharacters(std::string_view text, size_t size) {
    auto continuesCharacter = [](char c) { return (c & 0xC0) == 0x80; };
    while (size > 0 && size < text.size() && continuesCharacter(text[size])) --size;
    return text.substr(0, size);
}

std::string upperCase(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) c = upperAscii(c);
    return upper;
}

std::string quotedName(std::string_view name) {
    std::string quoted = "\"";
    for (char c : name) quoted.append(c == '"' ? 2 : 1, c);
    return quoted + '"';
}
