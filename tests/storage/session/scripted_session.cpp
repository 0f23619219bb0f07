// The scripted server is a thread behind a real loopback socket.
#include "scripted_session.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "common/text.h"
#include "services/message_output.h"
#include "services/trace_settings.h"
#include "session/des.h"
#include "session/policy.h"
#include "support/process.h"

// The 16-bit length includes the four bytes of header, so a verb without a body, such as
// verb("18"), is 0004 18 a5.
std::string verb(const std::string& type, const std::string& body) {
    return toHex(Image().put16(0, 4 + fromHex(body).size()).bytes) + type + "a5" + body;
}

void Peer::send(std::string_view notation) const {
    // The client may have closed already. MSG_NOSIGNAL keeps that from raising SIGPIPE, which
    // would end the whole test process.
    std::string bytes = fromHex(notation);
    ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

// A close or an error ends the wait early, so the result may be shorter than `count`, and callers
// tell a lost connection by its size.
std::string Peer::receive(size_t count) const {
    std::string bytes;
    char block[4096];
    while (bytes.size() < count) {
        ssize_t got = recv(socket, block, std::min(sizeof block, count - bytes.size()), 0);
        if (got <= 0) break;
        bytes.append(block, got);
    }
    return bytes;
}

std::string Peer::receiveVerb() const {
    std::string header = receive(4);
    return header.size() < 4 ? header : header + receive(Image(header).get16(0) - 4);
}

// The length 0032 is fixed: 45 bytes and 5 of text. The pairs 0002 0003 and 0000 0002 give offset
// and length of "abc" and "xy", so the texts must have the same lengths in both code sets.
std::string Greeting::identifyResp() const {
    return "0032 1e a5 09" + codeSet + "07cc 02 1c 0a 0b 0c  0002 0003  0000 0002" +
           "0002 0001 0005 0007  10000000 00000000 00000000 00000001" +
           (codeSet == "16" ? "a7a8 818283" : "'xy' 'abc'");
}

std::string Greeting::signOnResp() const {
    return "0015 1c a5 0000 0003" + result + "01 03 02 01 00 01" + authentication + "0100" +
           (codeSet == "16" ? "e2d9e5" : "'SRV'");
}

std::string Greeting::whole() const { return identifyResp() + signOnResp() + kAuthenticated; }

ScriptedSession::ScriptedSession()
    : repository_(buildPath("share/varn/vrcameng.txt")),
      listener_(socket(AF_INET, SOCK_STREAM, 0)),
      openEnded_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    // The callback below captures nothing and reaches the test through static members. They
    // outlive a test and have to be reset here, as do the policy sets and the key.
    password = "secret";
    callbackResult = 0;
    psqDiscardSets();
    desForgetKey();
    require(nlinit(repository_.c_str(), 10, logPath_.c_str()) == 0, "nlinit");
    poSetDefaults();
    copyText(options.nodeName, "AB");
    trEnable("ALL -NLS INSTR_CLIENT");
    trBegin(directory_.path("trace").c_str());

    socklen_t size = sizeof address_;
    auto* generic = reinterpret_cast<sockaddr*>(&address_);
    require(openEnded_ >= 0, "eventfd");
    // The address has port 0, so the system picks a free one, and getsockname reads it back for
    // the session.
    require(bind(listener_, generic, size) == 0 && listen(listener_, 1) == 0 &&
                getsockname(listener_, generic, &size) == 0,
            "listen");

    session = {.serverAddress = "127.0.0.1",
               .serverPort = ntohs(address_.sin_port),
               .sessionType = SessionType::node,
               .nodeName = "ab",
               .owner = "me",
               .platform = "Px",
               .signOnKind = SignOnKind::backupClient,
               .commMethod = CommMethod::tcpIp,
               .signOnText = ""};
    session.verifierCallback = [](char* buffer) {
        copyText({buffer, kMaxPasswordLength + 1}, password);
        return callbackResult;
    };
    require(sessInit(session) == 0, "sessInit");
}

ScriptedSession::~ScriptedSession() {
    // The server thread must be joined before its listener is closed and before the thread object
    // is destroyed, which would end the process if it were still joinable.
    heard();
    sessTerminate(session);
    close(listener_);
    close(openEnded_);
    psqDiscardSets();
    desForgetKey();
}

bool ScriptedSession::isCalled() const {
    pollfd events[] = {{.fd = listener_, .events = POLLIN}, {.fd = openEnded_, .events = POLLIN}};
    int ready;
    do {
        ready = poll(events, 2, -1);
    } while (ready < 0 && errno == EINTR);
    // A call that the session made is waiting by the time its open has ended.
    return (events[0].revents & POLLIN) || poll(events, 1, 0) > 0;
}

int ScriptedSession::open(const std::function<void(Peer)>& script) {
    heard();
    eventfd_t stale;
    // The event may still be raised from the last open and would end the wait at once. The
    // descriptor does not block, so reading it is harmless when nothing is there.
    eventfd_read(openEnded_, &stale);
    server_ = std::thread([this, script] {
        if (!isCalled()) return;  // the open failed before it called
        Peer peer = {accept(listener_, nullptr, nullptr)};
        script(peer);
        close(peer.socket);
    });
    int code = sessOpen(session);
    // Raised on failure too, or the thread would wait forever for a call that does not come.
    eventfd_write(openEnded_, 1);
    return code;
}

int ScriptedSession::open(const std::string& replies) {
    return open([this, replies](Peer peer) {
        peer.send(replies);
        // Closing the sending side lets a client that reads past the replies see the end of the
        // stream instead of hanging, while the server can still listen.
        shutdown(peer.socket, SHUT_WR);
        heard_ = peer.receive();
    });
}

void ScriptedSession::signOn(const std::string& replies, const Greeting& greeting) {
    ASSERT_EQ(open(greeting.whole() + replies), 0) << log();
}

std::string ScriptedSession::heard() {
    // The close ends the server's last receive, and the join makes heard_ ready to read. A second
    // call returns an empty string.
    sessClose(session);
    if (server_.joinable()) server_.join();
    return toHex(std::exchange(heard_, {}));
}

std::string ScriptedSession::requests() {
    // Identify takes 4 bytes and the sign-on verb 48. The offsets below are doubled because the
    // text has two digits for each byte.
    constexpr size_t kSignOnBytes = 4 + 48;
    std::string all = heard();
    EXPECT_TRUE(all.ends_with(wire(kSignOff)));
    // Too little for a sign-on and a SignOff is returned whole, since the subtraction below would
    // wrap around.
    if (all.size() < 2 * kSignOnBytes + wire(kSignOff).size()) return all;
    return all.substr(2 * kSignOnBytes, all.size() - 2 * kSignOnBytes - wire(kSignOff).size());
}
