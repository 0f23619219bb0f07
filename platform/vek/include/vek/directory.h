// The interface of the global-directory driver. The library fills the names and preferences of a
// zeroed context and calls the driver's entry; it then looks databases and instances up through the
// context's operations, and calls terminate at the end, also when the entry failed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/endian.h"
#include "common/text.h"
#include "vek/node_entry.h"

namespace dirRc {
constexpr int kOk = 0;
constexpr int kCallFailed = 1;  ///< tokens: "DCE", "XDS/XOM", the call, its problem code
constexpr int kBadData = 2;     ///< token: the reason number
constexpr int kNoMemory = 3;
constexpr int kSetUpFailed = 4;  ///< signal handling, the cell name or a protocol preference
constexpr int kGatewayUnreachable = 6;
constexpr int kBadDefaultPath = 7;
constexpr int kBadRouterName = 8;
constexpr int kBadName = 9;
constexpr int kSecurityMismatch = -1331;  ///< token: the name of the APPC security
}  // namespace dirRc

/// As a preference, `none` asks for the protocol that the directory lists first.
enum class DirProtocol : uint8_t { none = 0, appc = 1, tcpip = 2 };

/// A database object says `server` or `client`; only a route through a gateway gives `routed`.
enum class Authentication : uint8_t { server = 0, client = 1, routed = 2, notGiven = 9 };

/// The name of a directory object: global ("/.../cell/x"), local to the cell ("/.:/x"), or
/// relative, in which case the default path is put before it without a separator.
using DirectoryName = char[256];

struct sqleds_cond {
    static constexpr uint16_t kCommunication = 8;

    be16 category;
    be16 tokenCount;
    char tokens[4][24];  ///< each terminated; the last one in use may run on into the next field
};

inline std::string_view conditionToken(const sqleds_cond& cond, size_t index) {
    return fieldText(slice(asText(bytesOf(cond.tokens)), index * sizeof cond.tokens[0]));
}

struct AppcAddress {
    char partnerLu[9];
    char modeName[9];
    char tpName[65];
    char networkId[9];
    uint8_t security;  ///< an appcSecurity value
};

struct TcpAddress {
    char hostName[256];
    char serviceName[15];
    uint8_t socks;
};

/// What the directory says about a database or an instance.
struct sqledscb {
    char found;       ///< '1' after a database lookup that succeeded
    uint8_t routed;   ///< 1: the gateway parameters came from the routing object
    uint8_t isLocal;  ///< 1: the database, or its gateway, is this instance
    DirProtocol firstProtocol;
    AppcAddress appc;
    TcpAddress tcp;
    Authentication authentication;
    char nativeName[19];
    char gatewayParameters[513];
};
static_assert(sizeof(sqledscb) == 902 && offsetof(sqledscb, tcp) == 97 &&
              offsetof(sqledscb, authentication) == 369);

#pragma pack(push, 1)

/// The work area that a lookup reads its question from and writes its answer to.
struct sqlebwa {
    /// The entry type which says that database.directoryName is given.
    static constexpr char kNamedEntry = '3';

    struct DatabaseView {
        uint8_t unused2144[9];
        Authentication authentication;  ///< out
        DirectoryName directoryName;    ///< in
    };

    uint8_t unused0[2116];
    char databaseName[9];  ///< in, padded with blanks
    char targetName[9];    ///< out: the database's name at its server
    char entryType;        ///< in
    uint8_t unused2135[9];
    union {
        DatabaseView database;       ///< for a database lookup
        DirectoryName instanceName;  ///< in, for an instance lookup
    };
    uint8_t unused2410[1398];
    sqlenecb node;  ///< out, unless the database is local
    uint8_t unused4350[276];
    char nativeName[19];  ///< out, when this instance is the gateway
    uint8_t unused4645[33];
    char gatewayParameters[513];  ///< out, when this instance is the gateway
    uint8_t unused5191[293];
    sqledscb* result;  ///< a database lookup needs a zeroed block here
};
static_assert(offsetof(sqlebwa, instanceName) == 2144 && offsetof(sqlebwa, node) == 3808 &&
              offsetof(sqlebwa, nativeName) == 4626 &&
              offsetof(sqlebwa, gatewayParameters) == 4678 && offsetof(sqlebwa, result) == 5484);

struct sqleds_context_handle;
struct sqleds_dce_session;

/// Each gives a dirRc value.
struct sqleds_dir_ops {
    int (*readDatabase)(sqleds_context_handle*, sqlebwa*, sqleds_cond*);
    int (*readInstance)(sqleds_context_handle*, sqlebwa*, sqleds_cond*);
    int (*terminate)(sqleds_context_handle*, sqleds_cond*);
};

/// The entry completes the three names in place. The default path must not be empty.
struct sqleds_context_handle {
    sqleds_dir_ops ops;
    uint8_t unused12[2];
    DirectoryName defaultPath;
    DirectoryName instanceName;  ///< this instance's own object
    DirectoryName routerName;    ///< the routing information object
    DirProtocol preferences[2];
    sqleds_dce_session* session;  ///< the driver's
};
static_assert(!kReferenceAbi || (offsetof(sqleds_context_handle, defaultPath) == 14 &&
                                 offsetof(sqleds_context_handle, session) == 784));

#pragma pack(pop)

/// The entry of the DCE driver, which the library finds in libvdce.so.
extern "C" int sqledsdceinit(sqleds_context_handle* context, sqleds_cond* cond);
