// The little of SQLite that the server's own queries need, and what its errors mean to a client.
#pragma once

#include <sqlite3.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "vek/server_requests.h"

/// How a step ended: an SQLCODE and the one token of its message.
struct Outcome {
    int32_t code = 0;
    std::string token;

    bool failed() const { return code < 0; }
};

struct EngineRelease {
    void operator()(sqlite3* database) const { sqlite3_close_v2(database); }
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
    void operator()(sqlite3_value* value) const { sqlite3_value_free(value); }
};
using Database = std::unique_ptr<sqlite3, EngineRelease>;
using Statement = std::unique_ptr<sqlite3_stmt, EngineRelease>;

using Parameters = std::initializer_list<std::string_view>;

/// Null when the file cannot be opened. Only with `create` is a missing one made.
Database openDatabase(const std::string& path, bool create);

/// The outcome of the call on `database` that has just failed.
Outcome lastFailure(sqlite3* database);

/// A statement of the server's own, with texts for its parameters.
class Query {
public:
    Query(sqlite3* database, std::string_view sql, Parameters parameters = {});

    /// Steps to the next row; false at the end and after a failure.
    bool next();
    std::string text(int column) const;
    sqlite3_stmt* statement() const { return statement_.get(); }
    const Outcome& outcome() const { return outcome_; }

private:
    sqlite3* database_;
    Statement statement_;
    Outcome outcome_;
};

Outcome execute(sqlite3* database, std::string_view sql, Parameters parameters = {});

/// The bytes of a value, a number being written out. They last as long as the value.
std::string_view textOf(sqlite3_value* value);

/// At most `size` bytes from the start of a UTF-8 text, without cutting a character in two.
std::string_view wholeCharacters(std::string_view text, size_t size);

std::string upperCase(std::string_view text);

/// A name in double quotes, so that it can be part of a statement whatever it holds.
std::string quotedName(std::string_view name);
