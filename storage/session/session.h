// One conversation with the storage server, and the operations that carry it. Their order is
// sessInit, sessOpen, any number of verbs, sessClose (then sessOpen again if wanted) and
// sessTerminate. Any other order gives 136 and puts the session in its error state, which only
// sessInit leaves. Like everything in this layer they return 0 or a return code.
#pragma once

#include <cstddef>

#include "services/date.h"
#include "services/options.h"
#include "session/des.h"
#include "session/verb.h"

inline constexpr size_t kMaxPasswordLength = 64;

/// Writes the password into a zeroed buffer of kMaxPasswordLength + 1 bytes. A negative result
/// gives up the sign-on.
using VerifierCallback = int (*)(char* password);

enum class SessionState : uint32_t { sUninit, sInit, sOpened, sSignedOn, sTransErr };

enum class SessionType : uint8_t { administrator = 1, node = 2 };

enum class SignOnKind : uint8_t { openRegistration = 2, updateVerifier = 3, backupClient = 4 };

enum class ServerCompression : uint8_t { yes = 1, no = 2, clientDecides = 3 };

enum class Authentication : uint8_t { none = 0, des = 1 };

/// What the server says of itself when it accepts a sign-on.
struct ServerSettings {
    uint8_t registration;  ///< 1: open
    ServerCompression compression;
    uint8_t choice;       ///< 1 yes, 2 no, else the client decides; only traced
    uint8_t switches[3];  ///< 1: yes; the first two go into the session report
    Authentication authentication;
};
static_assert(sizeof(ServerSettings) == 7);

/// A set of numbered capabilities, counted from the most significant bit of the first byte.
struct Capabilities {
    static constexpr int kPartialRetrieval = 3;

    uint8_t bits[16];

    constexpr bool has(int number) const { return (bits[number / 8] & 0x80 >> number % 8) != 0; }
    constexpr void set(int number) { bits[number / 8] |= 0x80 >> number % 8; }
};

/// The room, terminator included, behind the three server texts of a record with `inAgent` set.
inline constexpr size_t kAgentServerText1Size = 65;
inline constexpr size_t kAgentServerText2Size = 33;
inline constexpr size_t kAgentServerNameSize = 17;

/// The caller zeroes the record and fills its first group of fields, whose texts stay the caller's.
struct Session {
    const char* serverAddress;
    uint32_t serverPort;
    SessionType sessionType;
    const char* nodeName;
    const char* owner;
    const char* platform;
    SignOnKind signOnKind;
    CommMethod commMethod;
    uint8_t signOnFlag;  ///< this and the next two are for administrator sessions
    const char* signOnText;
    uint8_t signOnBytes[2];
    VerifierCallback verifierCallback;
    bool useAgent;  ///< the trusted agent runs the session
    bool inAgent;   ///< this is the agent's copy: its verb buffer and server texts are given

    // What the server has told. The three texts are from malloc, and freed at the close.
    uint8_t serverKind;
    uint8_t serverCodeSet;
    nfDate serverDate;
    char* serverText1;
    char* serverText2;
    uint16_t serverVersion;
    uint16_t serverRelease;
    uint16_t serverLevel;
    uint16_t serverSubLevel;
    Capabilities serverCapabilities;
    char* serverName;
    ServerSettings serverSettings;
    uint16_t maxTxnObjects;
    nfDate authDate;

    uint8_t* verbBuffer;  ///< kVerbBufferSize bytes from malloc, from sessInit to sessTerminate
    bool authenticated;
    alignas(4) DesBlock sessionKey;
    SessionState state;
    bool errorFlag;  ///< the connection has failed, so the close sends no SignOff
    uint16_t commIndex;

    // The communication method's own.
    uint32_t closeAbort;  ///< turns the next close into an abort
    int32_t socketFd;
    uint8_t* sendBuffer;
    uint8_t* sendNext;
    uint32_t socketOpen;
    uint32_t aborted;
    uint32_t quiet;  ///< the close and the abort write no trace
    uint32_t connected;
    uint32_t secret;  ///< set only while bytes pass that must be neither dumped nor left behind

    uint16_t signOnWords[3];
};
static_assert(!kReferenceAbi ||
              (offsetof(Session, verifierCallback) == 44 && offsetof(Session, serverText1) == 60 &&
               offsetof(Session, serverName) == 92 && offsetof(Session, authDate) == 106 &&
               offsetof(Session, sessionKey) == 124 && offsetof(Session, socketFd) == 144 &&
               offsetof(Session, signOnWords) == 176 && sizeof(Session) == 184));

/// The session's verb buffer; empty while it has none. A verb lasts there until the next one is
/// built or received.
inline MutableBytes verbBufferOf(const Session& session) {
    return {session.verbBuffer, session.verbBuffer ? kVerbBufferSize : 0};
}

/// Binds the communication method and allocates the verb buffer. In the error state it first drops
/// the connection that may be left.
int sessInit(Session& session);

/// Connects, signs on and authenticates. A failure leaves the session closed, except that it stays
/// in sOpened when the password callback gives up.
int sessOpen(Session& session);

/// Receives one whole verb. A failure, which a verb too long for `buffer` is, closes the session.
int sessRecvVerb(Session& session, MutableBytes buffer);

/// The same, except that the body of a Data verb goes to `data` first, as much as fits, and `taken`
/// says how much did. The rest lies in `buffer` where it would anyway, behind the header and room
/// for the bytes that went to `data`.
int sessRecvVerbInto(Session& session, MutableBytes buffer, MutableBytes data, size_t& taken);

/// Sends the verb at the start of `buffer`, or at least queues it: it has left before the next
/// receive or the close. A failure closes the session. If verbIn(buffer) is empty it gives 109.
int sessSendVerb(Session& session, Bytes buffer);

/// The same for a verb whose first bytes are `head` and whose rest is `tail`, its length counting
/// both. It travels as if it lay whole in one buffer; a large tail leaves from where it lies.
int sessSendVerbParts(Session& session, Bytes head, Bytes tail);

/// Signs off and disconnects.
int sessClose(Session& session);

/// Ends the communication method and frees the verb buffer. The session must be closed.
int sessTerminate(Session& session);

/// Hands a newly agreed password to the trusted agent, if the session runs through it.
int sessRegisterPswd(Session& session, const char* newPassword);
