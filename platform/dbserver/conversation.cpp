#include "conversation.h"

#include <poll.h>
#include <sys/random.h>
#include <unistd.h>

#include <algorithm>

#include "cpic/partner.h"
#include "registry.h"
#include "requests.h"

namespace {

constexpr std::string_view kTransactionProgram = "VEKSERVER";
constexpr std::string_view kSignature = "RAROZA";
constexpr uint16_t kLevel = 257;
constexpr size_t kLongestRequest = 16 << 20;

struct InterruptMessage {
    char eyeCatcher[9];
    be32 correlator;
};

struct StartupData {
    uint8_t unused[12];
    be16 blockSize;
    be32 correlator;
    char signature[9];
    uint8_t unusedAfterSignature;
    be16 level;
    char applicationId[33];
};

struct Conversation {
    const ServerContext& server;
    Mailbox& mailbox;
    int socket;
    ConversationId id{};
    Allocation allocation{};
    uint32_t interruptsBeforeRequest = 0;
};

/// Joins the blocks of the caller's turn. False when the conversation has ended instead.
bool receiveMessage(const Conversation& conversation, std::string& message) {
    message.clear();
    CM_INT32 status = CM_NO_STATUS_RECEIVED;
    while (status == CM_NO_STATUS_RECEIVED && message.size() <= kLongestRequest) {
        char block[kBlockSize];
        CM_INT32 room = sizeof block, data = 0, length = 0, requestToSend = 0, rc = 0;
        CMRCV(&conversation.id, block, &room, &data, &length, &status, &requestToSend, &rc);
        if (rc != CM_OK || data == CM_INCOMPLETE_DATA_RECEIVED) return false;
        message += slice({block, static_cast<size_t>(length)}, sizeof(be16));
    }
    return status == CM_SEND_RECEIVED;
}

/// The turn passes with the next receive, which also finds out if the sending has failed.
void sendMessage(const Conversation& conversation, std::string_view message) {
    for (; !message.empty(); message = slice(message, kBlockPayload)) {
        std::string block;
        put(block, be16(sizeof(be16) + std::min(message.size(), kBlockPayload)));
        block += slice(message, 0, kBlockPayload);
        CM_INT32 length = block.size(), requestToSend = 0, rc = 0;
        CMSEND(&conversation.id, block.data(), &length, &requestToSend, &rc);
    }
}

void deliverInterrupt(const ServerContext& server, std::string_view message) {
    uint32_t correlator = ByteReader(asBytes(message)).read<InterruptMessage>().correlator;
    for (Mailbox& mailbox : server.mailboxes) {
        if (correlator != 0 && mailbox.correlator == correlator) ++mailbox.interrupts;
    }
}

/// A client that has vanished interrupts its request too.
bool isInterrupted(const Conversation& conversation) {
    pollfd caller{conversation.socket, POLLRDHUP, 0};
    return conversation.mailbox.interrupts != conversation.interruptsBeforeRequest ||
           poll(&caller, 1, 0) > 0;
}

Outcome signOn(const Conversation& conversation, const Request& request, Session& session) {
    session.registry = openRegistry(conversation.server.directory);
    if (!session.registry) return {sqlcode::kEngineFailure, "the registry cannot be opened"};
    session.user = upperCase(request.areas[area::kUserId]);
    session.databaseName = upperCase(request.areas[area::kDatabase]);
    session.codePage = strtoul(std::string(request.areas[area::kClientWord]).c_str(), nullptr, 16);
    if (!isRightPassword(session.registry.get(), session.user,
                         std::string(request.areas[area::kPassword]))) {
        return {sqlcode::kBadCredentials};
    }
    return openSessionDatabase(session, conversation.server.directory);
}

bool answerStart(Conversation& conversation, const Request& request, Session& session,
                 std::string& reply) {
    Outcome outcome = signOn(conversation, request, session);
    uint32_t correlator = 0;
    while (correlator == 0 && !outcome.failed()) {
        if (getentropy(&correlator, sizeof correlator) != 0) outcome = {sqlcode::kSystemError, "0"};
    }
    if (outcome.failed()) {
        putHead(reply, 0, outcome);
        return false;
    }

    conversation.mailbox.correlator = correlator;
    StartupData data{.blockSize = kBlockSize, .correlator = correlator, .level = kLevel};
    padText(data.signature, kSignature);
    TextWriter(data.applicationId).format("%s.%d", conversation.server.luName.c_str(), getpid());
    sqlca ca = makeOutcome(0, {session.databaseName, session.user, std::to_string(session.codePage),
                               data.applicationId, "vekserv"});
    ca.sqlerrd[kExpansionFactorWord] = 1;
    putHead(reply, 0, ca);
    put(reply, data);
    return true;
}

void serveSession(Conversation& conversation, std::string& message) {
    Session session;
    session.isInterrupted = [&] { return isInterrupted(conversation); };
    bool started = false;
    std::string reply;
    for (bool more = true; more;) {
        std::optional<Request> request = parseRequest(message);
        if (!request) return;
        bool connectionClass = request->requestClass == requestClass::kConnection;
        reply.clear();
        if (!started) {
            if (!connectionClass || request->type != connectionRequest::kStart) return;
            more = started = answerStart(conversation, *request, session, reply);
            wipe(message.data(), message.size());
        } else if (connectionClass) {
            if (request->type != connectionRequest::kTerminate) return;
            putHead(reply, kAllCursorsClosed, endTransaction(session, false));
        } else {
            // The client's count is the larger one if an interrupt has gone astray.
            conversation.interruptsBeforeRequest = conversation.mailbox.interrupts;
            if (!request->areas[area::kInterruptCount].empty()) {
                conversation.interruptsBeforeRequest =
                    std::min(conversation.interruptsBeforeRequest,
                             request->number<uint32_t>(area::kInterruptCount));
            }
            answerStatement(session, *request, reply);
        }
        sendMessage(conversation, reply);
        more &= receiveMessage(conversation, message);
    }
}

/// Credentials that come with the conversation are checked as well as those of the start.
CM_INT32 refusalOf(const Conversation& conversation) {
    const Allocation& allocation = conversation.allocation;
    if (allocation.tpName != kTransactionProgram) return CM_TPN_NOT_RECOGNIZED;
    if (allocation.securityType != CM_SECURITY_PROGRAM) return CM_OK;
    Database registry = openRegistry(conversation.server.directory);
    bool right = registry &&
                 isRightPassword(registry.get(), upperCase(allocation.userId), allocation.password);
    return right ? CM_OK : CM_SECURITY_NOT_VALID;
}

}  // namespace

void converse(const ServerContext& server, Mailbox& own, int caller) {
    Conversation conversation{server, own, caller};
    if (cpicAccept(caller, &conversation.id, &conversation.allocation) != CM_OK) return;
    if (CM_INT32 refusal = refusalOf(conversation)) return cpicReject(&conversation.id, refusal);

    std::string message;
    if (!receiveMessage(conversation, message)) return;
    if (message.size() == sizeof(InterruptMessage)) {
        deliverInterrupt(server, message);
        sendMessage(conversation, "OK");
        receiveMessage(conversation, message);
    } else {
        serveSession(conversation, message);
    }
}
