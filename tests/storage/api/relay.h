// Stands between the library and a server. It records the library's verbs, can answer some in the
// server's place, and can cut the connection.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

enum Verb : uint8_t {
    kData = 7,
    kConfirm = 9,
    kConfirmResp = 10,
    kArchQryResp = 13,
    kBackQryResp = 14,
    kEndTxn = 19,
    kSignOn = 26,
    kArchQry = 70,
    kBackQry = 71,
    kObjRtrv = 72,
    kObjRtrvPartial = 73,
    kBeginObjData = 80,
    kEndObjData = 81,
    kPartialObjData = 82,
    kBackActiveQry = 96,
    kArchIns = 137,
    kBackIns = 141,
    kFsAdd = 176,
    kFsUpd = 177,
    kFsQry = 179,
    kFsQryResp = 180,
};

/// The bytes of a verb with this body.
std::string framed(Verb type, std::string_view body = "");

/// A server's EndTxn.
std::string committed();
std::string aborted(uint8_t reason);

class Relay {
public:
    explicit Relay(uint16_t serverPort);
    ~Relay();

    uint16_t port() const { return port_; }

    /// From now on the library's verbs of `type` do not reach the server, and get `reply`; the
    /// first `passed` of them still do.
    void answer(Verb type, std::string reply, int passed = 0);
    /// The same, but the reply stops in its middle and the connection is dropped, as a server
    /// would lose it while it sends a list.
    void answerAndCut(Verb type, std::string reply, int passed = 0);
    /// From now on the library's verbs of `type` still reach the server, but `stray` reaches the
    /// library before the server's reply, as verbs out of place would.
    void precede(Verb type, std::string stray);
    /// From now on they reach the server again.
    void stopAnswering(Verb type);

    /// Drops the connection in the middle of the n-th verb from now on, whoever sends it.
    void cutAt(int nth);
    /// Whether that has happened. If not, it no longer will.
    bool endCutting();

    /// The library's verbs of the given types since the last call.
    std::vector<std::string> sent(const std::vector<Verb>& types);

private:
    void serve();
    bool pass(int from, int to, bool fromLibrary);

    uint16_t serverPort_;
    uint16_t port_ = 0;
    int listener_;
    std::mutex mutex_;
    struct Reply {
        std::string bytes;
        int passed;  ///< verbs of the type that still reach the server first
        bool cut = false;
        bool passedOn = false;  ///< the verb reaches the server all the same, after `bytes`
    };
    std::map<uint8_t, Reply> replies_;
    std::vector<std::string> sent_;
    int countdown_ = 0;
    std::thread thread_;
};
