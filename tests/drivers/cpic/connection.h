// What the driver's tests hand to connect, and how they read a condition record.
#pragma once

#include <string>
#include <string_view>

#include "common/text.h"
#include "vek/comm.h"

/// A node from the global directory, with a user and a password.
struct ConnectData {
    sqlenecb node{};
    sqlcc_security security{};
    sqlcc_connect request{&node, &security};

    ConnectData() {
        setDestination("*GLBSD**");
        copyText(node.networkId, "NETA");
        copyText(node.partnerLu, "DBSRV");
        copyText(node.modeName, "MODE2");
        copyText(node.tpName, "NODETP");
        setCredentials(2, "ann", "sesame");
    }

    void setDestination(std::string_view name) { padText(node.symbolicDestination, name, '\0'); }

    void setCredentials(uint16_t type, std::string_view user, std::string_view password) {
        node.security = type;
        padText(security.userId, user, '#');
        security.userIdLength = user.size();
        padText(security.password, password, '#');
        security.passwordLength = password.size();
    }
};

/// "<result>", and then " <category>|<token>|..." when the record has been written.
inline std::string outcomeOf(int result, const sqlcc_cond& cond) {
    std::string text = std::to_string(result);
    if (cond.category != 0) text += " " + std::to_string(cond.category);
    for (int i = 0; i < cond.tokenCount; ++i) text.append("|").append(cond.tokens[i]);
    return text;
}
