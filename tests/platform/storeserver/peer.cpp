#include "peer.h"

#include <gtest/gtest.h>

#include "common/text.h"
#include "session/file_space_verbs.h"

namespace {

constexpr uint8_t kData = 7, kEndTxn = 19, kBeginObjData = 80, kEndObjData = 81;

const char* currentPassword;

uint64_t get64(const Image& verb, size_t offset) {
    return uint64_t{verb.get32(offset)} << 32 | verb.get32(offset + 4);
}

ObjectName fileNamed(uint32_t fileSpace, std::string_view path) {
    size_t slash = path.rfind('/');
    return {fileSpace, ObjectType::file, path.substr(0, slash), path.substr(slash)};
}

}  // namespace

std::string eightBytes(uint64_t number) {
    return Image().put32(0, number >> 32).put32(4, number).bytes;
}
uint64_t idOf(const Image& response) { return get64(response, 29); }

Peer::Peer(const StoreServer& server, const Login& login) {
    poSetDefaults();
    copyText(options.nodeName, login.node);
    currentPassword = login.password;
    session = {"127.0.0.1", server.port(), SessionType::node, login.node,
               login.owner, "TEST",        login.kind,        CommMethod::tcpIp};
    session.signOnText = "";
    session.verifierCallback = [](char* password) {
        return copyText({password, kMaxPasswordLength + 1}, currentPassword) ? 0 : -1;
    };
    EXPECT_EQ(sessInit(session), 0);
    signOnResult = sessOpen(session);
}

Peer::~Peer() {
    sessClose(session);
    sessTerminate(session);
}

void Peer::send(uint8_t type, std::string_view body) {
    Image verb = Image().put16(0, 4 + body.size()).put8(2, type).put8(3, 0xA5).put(4, body);
    EXPECT_EQ(sessSendVerb(session, asBytes(verb.bytes)), 0);
}

Image Peer::receive() {
    MutableBytes buffer = verbBufferOf(session);
    if (sessRecvVerb(session, buffer) != 0) return Image();
    return Image(asText(buffer.first(buffer[0] << 8 | buffer[1])));
}

uint32_t Peer::addFileSpace(std::string_view name) {
    FsTentry entry{};
    EXPECT_EQ(cuFSAdd(session, {.name = name, .type = "TEST", .drive = '/'}), 0);
    EXPECT_EQ(cuFSQry(session, session.nodeName, name), 0);
    EXPECT_EQ(cuGetFSQryResp(session, entry), 0);
    EXPECT_TRUE(responses().empty());
    return entry.number;
}

void Peer::insert(Repository repository, uint32_t fileSpace, std::string_view path,
                  std::string_view stream, std::string_view description) {
    bool archive = repository == Repository::archive;
    ObjectInsert object{fileNamed(fileSpace, path),
                        1,
                        archive ? 201U : 101U,
                        session.owner,
                        description,
                        asBytes("info"),
                        stream.size()};
    EXPECT_EQ(archive ? cuArchIns(session, object) : cuBackIns(session, object), 0);
    for (; !stream.empty(); stream = slice(stream, 32764)) send(kData, slice(stream, 0, 32764));
}

int Peer::endTransaction(Vote vote) {
    uint8_t reason = 0;
    EXPECT_EQ(cuEndTxn(session, vote, reason), 0);
    EXPECT_EQ(vote == Vote::commit, reason == 0);
    return reason;
}

std::vector<Image> Peer::responses() {
    std::vector<Image> verbs;
    for (Image verb; !(verb = receive()).bytes.empty(); verbs.push_back(verb)) {
        if (verb.get8(2) == kEndTxn) return verbs;
    }
    ADD_FAILURE() << "the connection ended before EndTxn";
    return verbs;
}

std::vector<Image> Peer::backups(uint32_t fileSpace, std::string_view pattern, ObjectState state) {
    cuBeginTxn(session);
    cuBackQry(session, {session.nodeName, fileNamed(fileSpace, pattern)}, state);
    return responses();
}

std::vector<Image> Peer::archives(uint32_t fileSpace, std::string_view description) {
    DateRange always{{}, {.year = 0xFFFF}};
    cuBeginTxn(session);
    cuArchQry(session, {session.nodeName, fileNamed(fileSpace, "*/*")}, always, always,
              description);
    return responses();
}

std::vector<Retrieved> Peer::retrieve(uint8_t type, Repository repository,
                                      const std::vector<std::string>& lists) {
    cuBeginTxn(session);
    for (const std::string& list : lists) {
        send(type, Image()
                       .put8(0, static_cast<uint8_t>(repository))
                       .put8(1, 1)
                       .put16(4, list.size())
                       .put(6, list)
                       .bytes);
    }
    std::vector<Retrieved> objects;
    for (const Image& verb : responses()) {
        switch (verb.get8(2)) {
            case kBeginObjData: objects.push_back({get64(verb, 4), "", -1}); break;
            case kEndObjData: objects.back().reason = verb.get8(12); break;
            default: objects.back().stream += verb.bytes.substr(4);
        }
    }
    return objects;
}

Retrieved Peer::retrieve(Repository repository, uint64_t id) {
    return retrieve(kWholeObjects, repository, {eightBytes(id)}).at(0);
}
