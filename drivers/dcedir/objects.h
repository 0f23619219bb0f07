// The readers of the three kinds of directory object. Each takes a global name and gives a dirRc
// value.
#pragma once

#include <string_view>

#include "value_parsers.h"
#include "vek/directory.h"

/// What an object has said before anything is read.
constexpr sqledscb kNothingKnown{.authentication = Authentication::notGiven};

inline bool hasAddress(const sqledscb& info) { return info.firstProtocol != DirProtocol::none; }
inline bool hasAppcAddress(const sqledscb& info) { return info.appc.partnerLu[0] != '\0'; }
inline bool hasTcpAddress(const sqledscb& info) { return info.tcp.hostName[0] != '\0'; }

struct DatabaseObject {
    char nativeName[19] = {};
    ProtocolText protocols = {};  ///< separated by ';'
    DirectoryName locator = {};   ///< the instance that holds the database; may be empty
    sqledscb info = kNothingKnown;
};

int dcereaddatabaseobj(const sqleds_context_handle* context, std::string_view name,
                       DatabaseObject& database, sqleds_cond* cond);

/// An instance without communication values is no failure here.
int dcereadinstanceobj(const sqleds_context_handle* context, std::string_view name, sqledscb& info,
                       sqleds_cond* cond);

/// Finds, in the context's routing object, the route for a database and a protocol, or else the
/// route for all other databases.
int dcereadrouterobj(const sqleds_context_handle* context, std::string_view database,
                     std::string_view protocol, Route& route, sqleds_cond* cond);

/// A keyword may be given by any beginning of it, in any case.
constexpr bool abbreviates(std::string_view word, std::string_view keyword) {
    return equalsIgnoringCase(word, slice(keyword, 0, word.size()));
}
