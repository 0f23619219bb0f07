// The network: a private directory with a socket for each partner LU and the side information.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct SideInformation {
    std::string partnerLu;
    std::string modeName;
    std::string tpName;
};

/// The entry of a symbolic destination, if the file has a well-formed one.
std::optional<SideInformation> findSideInformation(std::string_view destination);

/// A socket connected to a partner LU, or -1 with errno set.
int callPartner(std::string_view luName);

/// The login name of the process at the other end of a socket; empty when it has none.
std::string callerName(int socket);
