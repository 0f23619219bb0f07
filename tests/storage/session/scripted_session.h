// A session whose server is a script, with an error log and a full trace to look into.
#pragma once

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

#include "session/session.h"
#include "support/files.h"
#include "support/fresh_services.h"
#include "support/hex.h"

/// A verb of `type` around a body, both in the notation of fromHex.
std::string verb(const std::string& type, const std::string& body = "");

/// The server's end of a connection.
struct Peer {
    int socket;

    void send(std::string_view notation) const;
    /// The next `count` bytes, or all that still come.
    std::string receive(size_t count = SIZE_MAX) const;
    std::string receiveVerb() const;
};

/// What a server says in a sign-on, in the notation of fromHex.
struct Greeting {
    std::string codeSet = "15";
    std::string result = "00";
    std::string authentication = "00";

    std::string identifyResp() const;
    std::string signOnResp() const;
    /// All that a sign-on without a password exchange needs.
    std::string whole() const;
};

inline const Greeting kEbcdicServer = {.codeSet = "16"};
inline const std::string kAuthenticated = "000c 11 a5 07cc 0c 1f 17 3b 3a 01";
inline const std::string kBeginTxn = "0004 12 a5";
inline const std::string kCommit = "0006 13 a5 01 00";
inline const std::string kSignOff = "0004 14 a5";

inline std::string abortWith(const std::string& reason) { return "0006 13 a5 02" + reason; }

/// The notation in the form that toHex gives.
inline std::string wire(std::string_view notation) { return toHex(fromHex(notation)); }

class ScriptedSession : public testing::Test {
protected:
    ScriptedSession();
    ~ScriptedSession() override;

    /// Opens the session, having closed the last one, with `script` as its server.
    int open(const std::function<void(Peer)>& script);
    /// The same with a server that says all of `replies` at once and then only listens.
    int open(const std::string& replies);
    /// Signs on to a server that goes on with `replies`.
    void signOn(const std::string& replies, const Greeting& greeting = {});

    /// Closes the session and returns, in hexadecimal, all that a listening server has heard.
    std::string heard();
    /// The same without the sign-on and the SignOff.
    std::string requests();

    std::string log() const { return readFile(logPath_); }
    std::string trace() const { return readFile(directory_.path("trace")); }

    /// What the password callback supplies and returns.
    static inline std::string password = "secret";
    static inline int callbackResult = 0;

private:
    /// Waits until the session calls the server, or its open ends without a call.
    bool isCalled() const;

    FreshServices fresh_;

protected:
    Session session{};

private:
    TempDir directory_;
    std::string logPath_ = directory_.path("log");
    std::string repository_;
    sockaddr_in address_ = {.sin_family = AF_INET, .sin_addr = {htonl(INADDR_LOOPBACK)}};
    int listener_;
    int openEnded_;  ///< an event that each open raises when it returns
    std::thread server_;
    std::string heard_;
};
