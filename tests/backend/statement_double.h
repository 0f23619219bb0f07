// A scripted statement run time, which takes the place of the client library's.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "vek/statements.h"

struct ScriptedColumn {
    std::string name;
    int type;
    int length;  ///< of a large object: its maximum; of a decimal: precision * 256 + scale
    uint32_t codePage = 819;
};

/// The bytes of a column's buffer, or null.
using ScriptedValue = std::optional<std::string>;

struct ScriptedQuery {
    std::vector<ScriptedColumn> columns;
    std::vector<std::vector<ScriptedValue>> rows;
    bool endless = false;  ///< the rows come again and again
};

// Values as their buffers hold them.
std::string smallintValue(int16_t number);
std::string integerValue(int32_t number);
std::string floatValue(double number);
std::string varcharValue(const std::string& text);
std::string lobValue(const std::string& data);

struct StatementDouble {
    /// What a PREPARE finds for its text.
    std::function<ScriptedQuery(const std::string& text)> query = [](auto&) {
        return ScriptedQuery();
    };

    /// Every call, a line each: "PREPARE 201 text", "DESCRIBE 201", "OPEN 1", "FETCH 1", "CLOSE 1",
    /// "CLOSE2 1", "EXECUTE 203 text", "COMMIT 0", "ROLLBACK 0", "CONNECT 5 #4 db/19 user/9 pw/19",
    /// "CONNECTION 24", "BIND".
    std::string log;
    std::string package;  ///< the identification that the latest call came with

    /// SQLCODEs for the next calls whose line starts with the key. A call with a negative one does
    /// nothing; 0 is the call's own outcome.
    std::map<std::string, std::deque<int32_t>> outcomes;

    /// Sees each call's line, and its output area if it has one, and may change its outcome.
    std::function<void(const std::string& call, sqlda* output, sqlca& outcome)> afterCall;

    int connectionState = connection_state::kUnconnected;
    volatile int interrupts = 0;
    void (*onInterrupt)() = nullptr;

    /// The log so far, which starts anew.
    std::string takeLog() { return std::exchange(log, ""); }
    void willFind(const ScriptedQuery& result) {
        query = [result](auto&) { return result; };
    }
};
inline StatementDouble statements;
/// Puts the double back as a new process finds it, with no section prepared.
void resetStatements();
