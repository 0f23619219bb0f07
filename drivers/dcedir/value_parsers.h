// The ';'-separated values that say how a server is reached. A parser stores each field once it has
// passed its check, and stops at the first that fails.
#pragma once

#include <string_view>

#include "vek/directory.h"

/// What is wrong with a communication value.
enum class AddressFault {
    none = 0,
    missingSeparator = 11,
    hostName = 12,
    serviceName = 13,
    partnerLu = 14,
    modeName = 15,
    tpName = 16,
    networkId = 17,
    security = 18,
};

/// "TCPIP;<host>;<service>[;NONE or SOCKS]"
AddressFault dceparsecommtcpip(std::string_view value, TcpAddress& address);

/// "APPC;<network ID>;<partner LU>;<transaction program>;<mode>;NONE, SAME or PROGRAM"
AddressFault dceparsecommappc(std::string_view value, AppcAddress& address);

/// Room for a database protocol's name, and for a database's whole list of them.
using ProtocolText = char[33];

/// One value of the routing object: the gateway through which a database is reached.
struct Route {
    DirectoryName target;   ///< a database's global name, or "*OTHERDBS"
    ProtocolText protocol;  ///< in upper case
    bool gatewayFlag;
    char parameters[513];
    DirectoryName gateway;  ///< the global name of its instance object
};

/// "<target>;<unused>;<protocol>;0 or 1;<parameters>;<gateway>". Gives 0 or dirRc::kBadData.
int dceparsetargetdbinfo(std::string_view value, Route& route, sqleds_cond* cond);
