// Filling the shared segment.
#include "session/agent/segment.h"

#include "common/text.h"
#include "services/trace_file.h"
#include "services/trace_settings.h"

const char kAgentIdentification[] = VARN_AGENT_ID;
static_assert(sizeof kAgentIdentification == 32 + 1, "VARN_AGENT_ID must have 32 characters");

namespace {

uint32_t slotFor(const void* address) { return reinterpret_cast<uintptr_t>(address); }

}  // namespace

void writeSessionImage(const Session& session, SessionImage& image) {
    image.serverPort = session.serverPort;
    image.sessionType = session.sessionType;
    image.signOnKind = session.signOnKind;
    image.commMethod = session.commMethod;
    image.signOnFlag = session.signOnFlag;
    copyBytes(image.signOnBytes, session.signOnBytes);
    image.verifierCallbackSlot = session.verifierCallback != nullptr;
    image.useAgent = session.useAgent;
    image.inAgent = true;

    image.serverKind = session.serverKind;
    image.serverCodeSet = session.serverCodeSet;
    image.serverDate = session.serverDate;
    image.serverVersion = session.serverVersion;
    image.serverRelease = session.serverRelease;
    image.serverLevel = session.serverLevel;
    image.serverSubLevel = session.serverSubLevel;
    image.serverCapabilities = session.serverCapabilities;
    image.serverSettings = session.serverSettings;
    image.maxTxnObjects = session.maxTxnObjects;
    image.authDate = session.authDate;

    image.authenticated = session.authenticated;
    image.sessionKey = session.sessionKey;
    image.state = session.state;
    image.errorFlag = session.errorFlag;
    image.commIndex = session.commIndex;

    image.closeAbort = session.closeAbort;
    image.socketFd = session.socketFd;
    image.sendBufferSlot = session.sendBuffer != nullptr;
    image.sendNextSlot = session.sendNext != nullptr;
    image.socketOpen = session.socketOpen;
    image.aborted = session.aborted;
    image.quiet = session.quiet;
    image.connected = session.connected;
}

void repoint(TcaShrMemBlock& segment) {
    SessionImage& image = segment.session;
    segment.selfAddress = slotFor(&segment);
    image.serverAddressSlot = slotFor(segment.caller.serverAddress);
    image.nodeNameSlot = slotFor(segment.caller.nodeName);
    image.ownerSlot = slotFor(segment.caller.owner);
    image.platformSlot = slotFor(segment.caller.platform);
    image.signOnTextSlot = slotFor(segment.caller.signOnText);
    image.serverText1Slot = slotFor(segment.server.text1);
    image.serverText2Slot = slotFor(segment.server.text2);
    image.serverNameSlot = slotFor(segment.server.name);
    image.verbBufferSlot = slotFor(segment.largeVerb);
}

void SetTraceStuff(TcaShrMemBlock& segment) {
    segment.stopFlag = trTestVec[tr::kVrtaStop].on;
    segment.trace = {.traceFd = fileno(trGet() ? trGet() : stderr),
                     .traceMax = static_cast<uint32_t>(trRingSize()),
                     .traceSeq = trUpdateSeqNum,
                     .commTrace = trCommTraceEnabled};
    copyBytes(segment.trace.traceClasses, Trace);
}

void describeSession(const Session& session, const CallerTexts& texts, TcaShrMemBlock& segment) {
    SetTraceStuff(segment);
    copyText(segment.repositoryPath, options.repositoryPath);
    copyText(segment.errorLogPath, options.errorLogPath);
    segment.passwordAccess = options.passwordAccess;
    segment.nodeFromUserFile = options.nodeFromUserFile;
    segment.virtualRootUser = options.virtualRootUser;
    copyText(segment.serverStanza, options.serverName);
    copyText(segment.mailProgram, options.mailProg);

    writeSessionImage(session, segment.session);
    segment.caller = texts;
    repoint(segment);
    poImage(segment.options);
}
