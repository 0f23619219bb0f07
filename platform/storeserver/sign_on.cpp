// Lets a client in, and changes its password.
#include "client.h"
#include "common/text.h"
#include "nodes.h"
#include "services/code_set.h"

namespace {

constexpr std::string_view kServerName = "VRNSERV";
constexpr std::string_view kFirstText = "VARN stand-in server";
constexpr std::string_view kSecondText = "SQLite store";
constexpr uint8_t kServerKind = 1;
constexpr uint8_t kPartialRetrievalBit = 0x10;  // capability 3
constexpr uint8_t kNodeClientClass = 0x66;
constexpr uint8_t kNodeSession = 2;

struct TwoBlocks {
    DesBlock first, second;
};

void identify(Client& client) {
    Fields fields;
    IdentifyResp response{
        .serverKind = kServerKind,
        .codeSet = client.settings.codeSet,
        .now = currentDate(),
        .firstText = fields.add(client.encoded(kFirstText)),
        .secondText = fields.add(client.encoded(kSecondText)),
        .version = 2,
        .release = 1,
        .level = 1,
        .subLevel = 0,
    };
    if (client.settings.partialRetrieval) response.capabilities[0] = kPartialRetrievalBit;
    client.wire.send(VerbType::identifyResp, response, fields);
}

SignOnResult judge(const SignOn& request, const std::optional<Node>& node) {
    bool isNodeSession =
        request.clientClass == kNodeClientClass && request.sessionType == kNodeSession;
    bool isOrdinary = request.kind == SignOnKind::ordinary;
    if (!isNodeSession || !(isOrdinary || request.kind == SignOnKind::changePassword)) {
        return SignOnResult::notAllowed;
    }
    if (!node) return SignOnResult::unknownNode;
    return node->expired && isOrdinary ? SignOnResult::passwordExpired : SignOnResult::accepted;
}

void answerSignOn(Client& client, SignOnResult result) {
    Fields fields;
    SignOnResp response{
        .serverName = fields.add(client.encoded(kServerName)),
        .result = result,
        .openRegistration = Answer::no,
        .compression = client.settings.compression,
        .otherSettings = {Answer::yes, Answer::yes, Answer::yes, Answer::yes},
        .authentication = client.settings.authentication,
        .maxObjects = client.settings.maxObjects,
    };
    client.wire.send(VerbType::signOnResp, response, fields);
}

template <PlainRecord Blocks>
bool receiveBlocks(Connection& wire, const DesBlock& key, Blocks& blocks) {
    if (!wire.expect(VerbType::signOnAuth)) return false;
    std::string data = wire.field(wire.fixedPart<OneField>().content);
    if (data.size() != sizeof blocks) wire.hangUp("the authentication data has the wrong length");
    copyBytes(mutableBytesOf(blocks), asBytes(data));
    desCipherData(DesDirection::decipher, key, kDesFixedIv, mutableBytesOf(blocks));
    return wire.isOpen();
}

// The client sends a session key and a challenge under its password's key. It gets the challenge
// back with one of ours, which only someone who knows that session key can answer.
bool authenticate(Client& client, const DesBlock& passwordKey) {
    TwoBlocks opening{};
    DesBlock challenge;
    if (!receiveBlocks(client.wire, passwordKey, opening) || !desUtRandKey(challenge)) return false;
    client.sessionKey = opening.first;

    TwoBlocks reply{opening.second, challenge};
    desCipherData(DesDirection::encipher, client.sessionKey, kDesFixedIv, mutableBytesOf(reply));
    Fields fields;
    OneField fixed{fields.add(asText(bytesOf(reply)))};
    client.wire.send(VerbType::signOnAuth, fixed, fields);

    DesBlock answer{};
    return receiveBlocks(client.wire, client.sessionKey, answer) && answer == challenge;
}

// The keys of a password in VerUpd; none for one that is not allowed.
std::optional<Node> takePassword(Client& client, Field place) {
    std::string password = client.wire.field(place);
    MutableBytes bytes(reinterpret_cast<uint8_t*>(password.data()), password.size());
    if (client.settings.authentication) {
        desCipherData(DesDirection::decipher, client.sessionKey, kDesFixedIv, bytes);
    }
    Cvt2ClientCS(static_cast<uint8_t>(client.settings.codeSet), bytes);
    std::optional<Node> keys;
    if (isPassword(password)) keys = nodeWithPassword(password);
    wipe(bytes.data(), bytes.size());
    return keys;
}

}  // namespace

bool signOn(Client& client) {
    Connection& wire = client.wire;
    if (!wire.expect(VerbType::identify)) return false;
    identify(client);

    if (!wire.expect(VerbType::signOn)) return false;
    auto request = wire.fixedPart<SignOn>();
    client.kind = request.kind;
    client.owner = client.text(request.owner);
    client.node = client.text(request.node);
    for (char& c : client.node) c = upperAscii(c);
    std::optional<Node> node = findNode(client.settings.directory, client.node);
    SignOnResult result = judge(request, node);
    answerSignOn(client, result);
    if (result != SignOnResult::accepted) return false;

    bool proven =
        !client.settings.authentication || authenticate(client, node->key(client.settings.codeSet));
    wire.send(VerbType::authResult, AuthResult{currentDate(), proven ? Answer::yes : Answer::no});
    return proven;
}

void changePassword(Client& client) {
    auto request = client.wire.fixedPart<VerUpd>();
    std::optional<Node> claimed = takePassword(client, request.currentPassword);
    std::optional<Node> wanted = takePassword(client, request.newPassword);
    if (!client.wire.expect(VerbType::endTxn)) return;
    if (client.wire.fixedPart<EndTxn>().vote != Vote::commit) {
        return client.finish(Reason::clientAborted);
    }

    const std::string& directory = client.settings.directory;
    std::optional<Node> node = findNode(directory, client.node);
    if (!node || !claimed || !wanted || claimed->asciiKey != node->asciiKey) {
        return client.finish(Reason::notAllowed);
    }
    client.finish(saveNode(directory, client.node, *wanted) ? Reason::none : Reason::storeFailed);
}
