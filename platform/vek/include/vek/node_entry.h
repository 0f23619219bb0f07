// The node-directory entry: how a database server is reached.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/endian.h"

enum class NodeProtocol : uint8_t { tcpip = 3, appc = 4, local = 6 };

/// What an APPC conversation tells the partner about its user.
namespace appcSecurity {
constexpr uint16_t kNone = 0;
constexpr uint16_t kSame = 1;     ///< the user who is already signed on here
constexpr uint16_t kProgram = 2;  ///< a user ID and a password
}  // namespace appcSecurity

/// The node name of every entry that came from the global directory.
constexpr std::string_view kGlobalNodeName = "*GLBNODE";

/// The symbolic destination that says: use the entry's own APPC names, not side information.
constexpr std::string_view kGlobalDestination = "*GLBSD**";

/// The texts are terminated.
struct sqlenecb {
    char nodeName[9];
    uint8_t unused9[9];
    char partnerLu[9];
    char modeName[9];
    char tpName[65];  ///< the transaction program
    uint8_t unused101[34];
    NodeProtocol protocol;
    uint8_t unused136[2];
    char networkId[9];
    uint8_t unused147[5];
    char symbolicDestination[9];
    uint8_t unused161;
    be16 security;  ///< APPC: an appcSecurity value; TCP/IP: 1 to go through SOCKS
    char hostName[256];
    char serviceName[15];
    uint8_t unused435[107];
};
static_assert(sizeof(sqlenecb) == 542 && offsetof(sqlenecb, partnerLu) == 18 &&
              offsetof(sqlenecb, protocol) == 135 && offsetof(sqlenecb, networkId) == 138 &&
              offsetof(sqlenecb, symbolicDestination) == 152 &&
              offsetof(sqlenecb, security) == 162 && offsetof(sqlenecb, serviceName) == 420);
