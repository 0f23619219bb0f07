// The tables of the store, and statements and transactions on them.
#include "database.h"

#include <sqlite3.h>

#include <cstdio>

#include "common/bytes.h"

namespace {

// Nothing waits for the disk: a commit outlives the server's process, though not the machine.
constexpr char kSettings[] = R"(
    PRAGMA page_size = 16384;
    PRAGMA synchronous = OFF;
    PRAGMA secure_delete = OFF;
    PRAGMA foreign_keys = ON;
    PRAGMA journal_size_limit = 67108864;
)";

// Object ids start beyond 32 bits, so that a client which drops or swaps a word is found out.
constexpr char kTables[] = R"(
    PRAGMA journal_mode = WAL;
    CREATE TABLE IF NOT EXISTS file_space(
        id INTEGER PRIMARY KEY AUTOINCREMENT, node, name, type, information, drive, attributes,
        registered, updated, occupancy, capacity, UNIQUE(node, name));
    CREATE TABLE IF NOT EXISTS object(
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        file_space INTEGER REFERENCES file_space ON DELETE CASCADE,
        repository, type, high, low, state, copy_group, class, owner, description, information,
        estimate, inserted);
    CREATE INDEX IF NOT EXISTS object_by_name ON object(file_space, repository, type, high, low);
    CREATE TABLE IF NOT EXISTS chunk(
        object INTEGER REFERENCES object ON DELETE CASCADE, start, bytes,
        PRIMARY KEY(object, start));
    INSERT INTO sqlite_sequence SELECT 'object', 0x100000100
        WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = 'object');
)";

constexpr int kLockWaitMillis = 10 * 60 * 1000;

bool matches(std::string_view pattern, std::string_view name) {
    size_t inPattern = 0;
    size_t afterStar = 0;  // where to try again, with the last star taking one more byte
    size_t starEnd = 0;
    for (size_t inName = 0; inName < name.size();) {
        bool more = inPattern < pattern.size();
        if (more && pattern[inPattern] == kAnyString) {
            afterStar = ++inPattern;
            starEnd = inName;
        } else if (more && (pattern[inPattern] == kAnyByte || pattern[inPattern] == name[inName])) {
            ++inPattern;
            ++inName;
        } else if (afterStar > 0) {
            inPattern = afterStar;
            inName = ++starEnd;
        } else {
            return false;
        }
    }
    return pattern.find_first_not_of(kAnyString, inPattern) == std::string_view::npos;
}

void matchesFunction(sqlite3_context* context, int /*count*/, sqlite3_value** values) {
    auto bytes = [](sqlite3_value* value) {
        const char* start = static_cast<const char*>(sqlite3_value_blob(value));
        return std::string_view(start, sqlite3_value_bytes(value));
    };
    sqlite3_result_int(context, matches(bytes(values[0]), bytes(values[1])));
}

int bind(sqlite3_stmt* statement, int place, const Value& value) {
    if (value.isNumber) return sqlite3_bind_int64(statement, place, value.number);
    const char* start = value.bytes.empty() ? "" : value.bytes.data();
    return sqlite3_bind_blob64(statement, place, start, value.bytes.size(), SQLITE_STATIC);
}

}  // namespace

int64_t Row::number() { return sqlite3_column_int64(statement_, column_++); }

std::string_view Row::bytes() {
    const char* start = static_cast<const char*>(sqlite3_column_blob(statement_, column_));
    return {start, static_cast<size_t>(sqlite3_column_bytes(statement_, column_++))};
}

Date Row::date() { return ByteReader(asBytes(bytes())).read<Date>(); }

Database::Database(const std::string& directory) {
    if (!check(sqlite3_open((directory + "/store.db").c_str(), &handle_))) return;
    sqlite3_busy_timeout(handle_, kLockWaitMillis);
    check(sqlite3_create_function(handle_, "matches", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                  nullptr, matchesFunction, nullptr, nullptr));
    check(sqlite3_exec(handle_, kSettings, nullptr, nullptr, nullptr));
}

Database::~Database() {
    for (const auto& [sql, statement] : statements_) sqlite3_finalize(statement);
    sqlite3_close(handle_);
}

bool Database::check(int result) {
    if (result == SQLITE_OK || result == SQLITE_ROW || result == SQLITE_DONE) return true;
    std::fprintf(stderr, "vrnserv: the store failed: %s\n", sqlite3_errmsg(handle_));
    failed_ = true;
    return false;
}

bool Database::prepareStore() {
    if (!failed_) check(sqlite3_exec(handle_, kTables, nullptr, nullptr, nullptr));
    change("DELETE FROM object WHERE state = ?", {ObjectState::staged});
    return !failed_;
}

Reason Database::transact(const char* begin, const Work& work) {
    if (failed_) return Reason::storeFailed;
    query(begin, {});
    Reason reason = failed_ ? Reason::storeFailed : work();
    if (reason == Reason::none) query("COMMIT", {});
    if (failed_) reason = Reason::storeFailed;
    failed_ = false;
    if (!sqlite3_get_autocommit(handle_)) query("ROLLBACK", {});
    return reason;
}

size_t Database::query(const std::string& sql, const std::vector<Value>& values,
                       const Visitor& visit) {
    if (failed_) return 0;
    sqlite3_stmt*& statement = statements_[sql];
    if (!statement && !check(sqlite3_prepare_v2(handle_, sql.c_str(), -1, &statement, nullptr))) {
        return 0;
    }
    int place = 0;
    for (const Value& value : values) check(bind(statement, ++place, value));

    size_t rows = 0;
    while (!failed_) {
        int result = sqlite3_step(statement);
        if (!check(result) || result != SQLITE_ROW) break;
        ++rows;
        if (visit && !visit(Row(statement))) break;
    }
    sqlite3_reset(statement);
    return rows;
}

size_t Database::change(const std::string& sql, const std::vector<Value>& values) {
    query(sql, values);
    return failed_ ? 0 : sqlite3_changes(handle_);
}

int64_t Database::lastInsertedId() const { return sqlite3_last_insert_rowid(handle_); }
