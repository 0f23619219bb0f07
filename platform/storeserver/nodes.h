// The registered nodes, in the file "nodes" of the store. It holds no passwords, only the keys
// derived from them; those still let one sign on, so only its owner may read it.
#pragma once

#include <optional>
#include <string>

#include "session/des.h"
#include "wire.h"

/// A password's key depends on the code set in which the client spells it.
struct Node {
    DesBlock asciiKey;
    DesBlock ebcdicKey;
    bool expired;

    const DesBlock& key(CodeSet codeSet) const {
        return codeSet == CodeSet::ebcdic ? ebcdicKey : asciiKey;
    }
};

/// Node names and passwords have 1 to 64 characters, and their case does not matter.
bool isNodeName(const std::string& name);
bool isPassword(const std::string& password);

/// The keys of a password, which has not expired.
Node nodeWithPassword(const std::string& password);

std::optional<Node> findNode(const std::string& directory, const std::string& name);

/// Adds or replaces a node. False when the file cannot be written.
bool saveNode(const std::string& directory, const std::string& name, const Node& node);
