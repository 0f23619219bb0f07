// The file of nodes: a line for each, with its name, its two keys and "current" or "expired".
#include "nodes.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>

#include "common/scope_guard.h"
#include "common/text.h"
#include "services/code_set.h"

namespace {

constexpr size_t kLongestName = 64;

std::string upperCased(std::string text) {
    for (char& c : text) c = upperAscii(c);
    return text;
}

DesBlock keyOf(uint64_t number) { return std::bit_cast<DesBlock>(be64(number)); }
uint64_t numberOf(const DesBlock& key) { return std::bit_cast<be64>(key); }

std::map<std::string, Node> readNodes(const std::string& path) {
    std::map<std::string, Node> nodes;
    std::ifstream file(path);
    std::string name, standing;
    for (uint64_t ascii, ebcdic; file >> name >> std::hex >> ascii >> ebcdic >> standing;) {
        nodes[name] = {keyOf(ascii), keyOf(ebcdic), standing != "current"};
    }
    return nodes;
}

}  // namespace

bool isNodeName(const std::string& name) {
    auto isVisible = [](char c) { return c > ' ' && c <= '~'; };
    return !name.empty() && name.size() <= kLongestName &&
           std::all_of(name.begin(), name.end(), isVisible);
}

bool isPassword(const std::string& password) {
    return !password.empty() && password.size() <= kLongestName;
}

Node nodeWithPassword(const std::string& password) {
    Node node{};
    std::string spelling = upperCased(password);
    desUtEncKey(asBytes(spelling), node.asciiKey);
    Cvt2ServerCS(kCodeSetEbcdic, spelling);
    desUtEncKey(asBytes(spelling), node.ebcdicKey);
    wipe(spelling.data(), spelling.size());
    return node;
}

std::optional<Node> findNode(const std::string& directory, const std::string& name) {
    std::map<std::string, Node> nodes = readNodes(directory + "/nodes");
    auto found = nodes.find(upperCased(name));
    return found == nodes.end() ? std::nullopt : std::optional(found->second);
}

// Writers take turns, and readers see either the old file or the whole new one.
bool saveNode(const std::string& directory, const std::string& name, const Node& node) {
    std::string path = directory + "/nodes";
    std::string fresh = path + ".new";
    int lock = open((path + ".lock").c_str(), O_WRONLY | O_CREAT, 0600);
    if (lock < 0) return false;
    ScopeGuard unlock([lock] { close(lock); });
    if (flock(lock, LOCK_EX) != 0) return false;
    if (access(path.c_str(), R_OK) != 0 && errno != ENOENT) return false;

    std::map<std::string, Node> nodes = readNodes(path);
    nodes[upperCased(name)] = node;
    unlink(fresh.c_str());
    std::ofstream file(fresh);  // private, by the process's umask
    for (const auto& [each, keys] : nodes) {
        file << each << std::hex << ' ' << numberOf(keys.asciiKey) << ' '
             << numberOf(keys.ebcdicKey) << (keys.expired ? " expired\n" : " current\n");
    }
    file.close();
    return file.good() && rename(fresh.c_str(), path.c_str()) == 0;
}
