// The store: one SQLite database that every connection opens for itself.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "wire.h"

struct sqlite3;
struct sqlite3_stmt;

/// A parameter of a statement. Texts are kept as bytes, since a name need not be in any encoding.
struct Value {
    bool isNumber = false;
    int64_t number = 0;
    std::string_view bytes;

    template <typename Number>
    requires std::is_integral_v<Number> || std::is_enum_v<Number> Value(Number value)
        : isNumber(true), number(static_cast<int64_t>(value)) {}
    template <typename Number>
    Value(BigEndian<Number> value) : Value(value.get()) {}
    Value(std::string_view text) : bytes(text) {}
    Value(const std::string& text) : bytes(text) {}
    Value(const Date& date) : bytes(reinterpret_cast<const char*>(date.data()), date.size()) {}
};

/// Hands out the columns of a result row from left to right.
class Row {
public:
    explicit Row(sqlite3_stmt* statement) : statement_(statement) {}

    int64_t number();
    std::string_view bytes();
    Date date();

private:
    sqlite3_stmt* statement_;
    int column_ = 0;
};

/// A failure is reported on standard error and stops every further statement of the transaction.
/// Statements may call `matches(pattern, name)` with a pattern of encoded wildcards.
class Database {
public:
    /// Gets each row in turn; false asks for no more.
    using Visitor = std::function<bool(Row)>;
    using Work = std::function<Reason()>;

    explicit Database(const std::string& directory);
    Database(const Database&) = delete;
    ~Database();

    /// Creates the tables that are missing and drops what an earlier server left uncommitted.
    bool prepareStore();

    /// Do `work` as one transaction, which is undone unless it gives Reason::none.
    Reason read(const Work& work) { return transact("BEGIN", work); }
    Reason write(const Work& work) { return transact("BEGIN IMMEDIATE", work); }

    /// Returns the number of rows that the statement gave.
    size_t query(const std::string& sql, const std::vector<Value>& values,
                 const Visitor& visit = {});
    /// Returns the number of rows that the statement changed.
    size_t change(const std::string& sql, const std::vector<Value>& values);
    int64_t lastInsertedId() const;

private:
    Reason transact(const char* begin, const Work& work);
    bool check(int result);

    sqlite3* handle_ = nullptr;
    bool failed_ = false;
    std::map<std::string, sqlite3_stmt*> statements_;
};
