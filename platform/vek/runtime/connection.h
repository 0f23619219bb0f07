// The application's one database connection, and the requests that go over it.
#pragma once

#include <string>
#include <string_view>

#include "vek/server_requests.h"

struct Connection : sqlj_acb {
    sqleacb ownEnvironment;
    sqlenecb node;
    std::string alias;
    std::string name;   ///< at the server
    sqlca description;  ///< the outcome of the CONNECT
    bool uncommitted;
    bool released;  ///< it ends with the next commit
};

/// Null while there is none.
Connection* currentConnection();

/// Replaces the current connection; after a failure that one stays.
sqlca connectTo(std::string_view alias, std::string_view user, std::string_view password);

/// Ends the current connection, unless that would lose changes.
sqlca disconnect();

/// Runs a statement request over the current connection. A failure of the connection ends it.
void sendRequest(sqljra& request);

inline void setArea(sqljra& request, size_t index, Bytes bytes) {
    request.areas[index] = {bytes.size(), areaKind::kBytes, const_cast<uint8_t*>(bytes.data())};
}

inline sqlca& outcomeOf(const sqljra& request) {
    return *static_cast<sqlca*>(request.areas[area::kSqlca].data);
}

inline std::string upperCase(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) c = upperAscii(c);
    return upper;
}
