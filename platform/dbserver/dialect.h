// The few forms of the clients' SQL that the engine writes differently: USER, the user's schema,
// the FOR clause of a query, and WHERE CURRENT OF. Everything else reaches the engine as it is.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine.h"

struct Translation {
    std::string sql;
    std::string verb;  ///< the first word, in capitals
    /// The query has gained a last column: the id of each row.
    bool forUpdate = false;
    /// The section whose cursor gives the statement's one parameter: the id of the row to change.
    std::optional<uint16_t> positionedOn;
};

Outcome translate(std::string_view text, std::string_view user, Translation& result);

struct TableName {
    std::string schema;  ///< empty when it is not given
    std::string name;
};

/// Reads `name` or `schema.name`, where each part may stand in double quotes.
std::optional<TableName> parseTableName(std::string_view text);
