// The shared segment through which the library and the trusted agent talk. They take turns: the
// library fills in a request, sets the busy semaphore to 1 and the start semaphore to 0; the agent
// does the work, writes the result and brings the busy semaphore back to 0.
//
// A pointer slot holds the low 32 bits of an address in the library's process. It is there for an
// agent that maps the segment at the same address; the library never follows one.
#pragma once

#include <sched.h>

#include <cerrno>
#include <cstddef>
#include <ctime>

#include "services/options.h"
#include "services/trace.h"
#include "session/session.h"

inline constexpr char kAgentProgramName[] = "zaduzerav";
inline constexpr char kSegmentMarker[] = "VARN TCA Shared Memory Block";

/// The agent's second argument, after the segment's id.
extern const char kAgentIdentification[];

/// The exit codes with which an agent says why it cannot start.
enum class AgentExit { badCall = 200, noPasswordFile, noRepository };

enum AgentSemaphore : unsigned short { kBusySemaphore, kStartSemaphore, kSemaphoreCount };

/// How long each side keeps looking for the other's turn to end before it sleeps. A turn mostly
/// ends within microseconds, and waking a sleeper can take longer than that on a busy machine.
inline constexpr int64_t kAgentSpinNanoseconds = 50'000;

inline int64_t monotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * int64_t{1'000'000'000} + now.tv_nsec;
}

/// Repeats `attempt` until it succeeds, fails for good, or kAgentSpinNanoseconds have gone by, and
/// returns its last result. A failure with EAGAIN is not for good. Between attempts it yields the
/// processor: the other side may just have been woken to run on this one.
template <typename Attempt>
int spinOn(Attempt attempt) {
    int64_t until = monotonicNanoseconds() + kAgentSpinNanoseconds;
    int result = attempt();
    while (result != 0 && errno == EAGAIN && monotonicNanoseconds() < until) {
        sched_yield();
        result = attempt();
    }
    return result;
}

enum class TcaRequest : uint32_t {
    initialise = 1,
    open,
    close,
    terminate,
    receiveVerb,
    sendVerb,
    flush,  ///< reserved
    registerPassword,
    password,  ///< answers the result 300; `result` carries that of the password callback
};

/// A Session as it lies in the segment.
struct SessionImage {
    be32 serverAddressSlot;
    be32 serverPort;
    SessionType sessionType;
    uint8_t pad1[3];
    be32 nodeNameSlot;
    be32 ownerSlot;
    be32 platformSlot;
    SignOnKind signOnKind;
    uint8_t pad2[3];
    BigEndian<CommMethod> commMethod;
    uint8_t signOnFlag;
    uint8_t pad3[3];
    be32 signOnTextSlot;
    uint8_t signOnBytes[2];
    uint8_t pad4[2];
    be32 verifierCallbackSlot;
    uint8_t useAgent;
    uint8_t inAgent;
    uint8_t serverKind;
    uint8_t serverCodeSet;
    nfDate serverDate;
    uint8_t pad5;
    be32 serverText1Slot;
    be32 serverText2Slot;
    be16 serverVersion;
    be16 serverRelease;
    be16 serverLevel;
    be16 serverSubLevel;
    Capabilities serverCapabilities;
    be32 serverNameSlot;
    ServerSettings serverSettings;
    uint8_t pad6;
    be16 maxTxnObjects;
    nfDate authDate;
    uint8_t pad7[3];
    be32 verbBufferSlot;
    uint8_t authenticated;
    uint8_t pad8[3];
    DesBlock sessionKey;
    BigEndian<SessionState> state;
    uint8_t errorFlag;
    uint8_t pad9;
    be16 commIndex;
    be32 closeAbort;
    sbe32 socketFd;
    be32 sendBufferSlot;
    be32 sendNextSlot;
    be32 socketOpen;
    be32 aborted;
    be32 quiet;
    be32 connected;
    uint8_t pad10[12];  ///< ends with the three sign-on words, which are always zero
};
static_assert(sizeof(SessionImage) == 184 && offsetof(SessionImage, serverText1Slot) == 60 &&
              offsetof(SessionImage, authDate) == 106 && offsetof(SessionImage, state) == 132);

/// What the agent tells of the server.
struct ServerTexts {
    char text1[kAgentServerText1Size];
    char text2[kAgentServerText2Size];
    char name[kAgentServerNameSize];
};

/// What the caller says of itself.
struct CallerTexts {
    char serverAddress[65];
    char nodeName[65];
    char owner[65];
    char platform[17];
    char signOnText[1024];
};

struct TraceSettings {
    sbe32 traceFd;
    be32 traceMax;
    uint8_t traceClasses[tr::kClassCount];
    uint8_t pad[3];
    be32 traceSeq;  ///< the trUpdateSeqNum that these copies reflect
    be32 commTrace;
};

struct TcaShrMemBlock {
    char marker[32];
    be32 selfAddress;  ///< written by the side that attached the segment last
    BigEndian<TcaRequest> request;
    sbe32 result;
    be32 clientPid;
    be32 agentPid;
    sbe32 semaphoreId;
    be32 agentWaiting;  ///< the agent's own
    be32 agentEnded;
    be32 spare;
    be32 stopFlag;          ///< the test flag VRTASTOP
    be32 smallBuffer;       ///< the verb of this request is in `smallVerb`
    be32 attachedAnywhere;  ///< the library could not use the address that the agent asked for
    char password[kMaxPasswordLength + 1];
    uint8_t pad1[3];
    SessionImage session;
    OptionsImage options;
    TraceSettings trace;
    char repositoryPath[1024];
    char errorLogPath[1280];
    BigEndian<PasswordAccess> passwordAccess;
    be32 nodeFromUserFile;
    be32 virtualRootUser;
    char serverStanza[9];
    char mailProgram[128];
    CallerTexts caller;
    ServerTexts server;
    uint8_t smallVerb[256];
    uint8_t pad2[8];
    uint8_t largeVerb[kVerbBufferSize];
};
static_assert(sizeof(TcaShrMemBlock) == 49040 && offsetof(TcaShrMemBlock, session) == 148 &&
              offsetof(TcaShrMemBlock, trace) == 12132 &&
              offsetof(TcaShrMemBlock, caller) == 14649 &&
              offsetof(TcaShrMemBlock, smallVerb) == 16000);

/// Writes a session into its image, except for the slots that point into the segment.
void writeSessionImage(const Session& session, SessionImage& image);

/// Points the segment's own address and the nine pointers of its session at where it is attached.
void repoint(TcaShrMemBlock& segment);

/// Copies the trace settings of this process.
void SetTraceStuff(TcaShrMemBlock& segment);

/// Writes all that the agent needs to know of the session and the options.
void describeSession(const Session& session, const CallerTexts& texts, TcaShrMemBlock& segment);
