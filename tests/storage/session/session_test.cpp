// A session's life: its states, its connection, the sign-on and the password change.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <atomic>
#include <csignal>

#include "scripted_session.h"
#include "services/trace_settings.h"
#include "session/sign_on.h"
#include "session/tcp.h"
#include "session/transaction.h"
#include "session/verb_reader.h"
#include "support/process.h"

namespace {

using enum SessionState;
using Lifecycle = ScriptedSession;
using Connection = ScriptedSession;
using SignOn = ScriptedSession;

const std::string kIdentify = "0004 1d a5";

// The length 0030 is 42 fixed bytes and 6 of text. The pairs 0000 0002, 0002 0002 and 0004 0002
// find platform, node and owner, so each text must take two bytes.
std::string signOnVerb(const std::string& kind, const std::string& texts) {
    return "0030 1a a5 66 0000 0002" + kind + "02 0002 0002 0004 0002 00 0006 0000 0000" +
           "dc000000 00000000 00000000 00000000" + texts;
}

// The listing may count a descriptor of its own, so only the difference between two calls means
// something.
size_t openDescriptors() { return listDirectory("/proc/self/fd").size(); }

TEST_F(Lifecycle, AnOperationOutOfOrderLeadsToTheErrorStateThatOnlyInitLeaves) {
    size_t descriptors = openDescriptors();
    // Each of these is wrong for a session that is signed on.
    for (auto* illegal : {sessInit, sessOpen, sessTerminate}) {
        signOn("");
        EXPECT_EQ(illegal(session), 136);
        EXPECT_EQ(session.state, sTransErr);

        std::string logged = log();
        EXPECT_TRUE(logged.ends_with("from sSignedOn to sTRANSERR.\n")) << logged;
        // In the error state even closing and terminating are refused, and the log stays as it
        // was.
        for (auto* refused : {sessOpen, cuPing, sessClose, sessTerminate}) {
            EXPECT_EQ(refused(session), 136);
        }
        EXPECT_EQ(log(), logged);

        EXPECT_EQ(sessInit(session), 0);
        EXPECT_EQ(session.state, sInit);
        // The server thread holds the accepted socket until it is joined, so this has to come
        // before the count. The count then shows that sessInit released the old connection.
        heard();
        EXPECT_EQ(openDescriptors(), descriptors);
    }
}

TEST_F(Lifecycle, AFreshRecordOwnsNothing) {
    // Descriptor 0 is made a real open file. A close that took a zero in a fresh record for its
    // socket would close it, and the fcntl below would show that.
    ASSERT_EQ(dup2(::open("/dev/null", O_RDONLY), 0), 0);
    Session fresh{};
    // A record without settings is turned down with 156 and stays uninitialized, so closing and
    // terminating it have nothing to do.
    EXPECT_EQ(sessInit(fresh), 156);
    EXPECT_EQ(fresh.state, sUninit);
    EXPECT_EQ(sessClose(fresh), 0);
    EXPECT_EQ(TcpClose(fresh), 0);
    EXPECT_EQ(sessTerminate(fresh), 0);
    EXPECT_NE(fcntl(0, F_GETFD), -1);
    EXPECT_EQ(cuSignOn(fresh), 136);
}

TEST_F(Connection, AFailedOpenLeavesNothingAndTheNextOneWorks) {
    Session good = session;
    size_t descriptors = openDescriptors();
    session.serverPort = 0;
    EXPECT_EQ(sessOpen(session), -50);
    EXPECT_TRUE(contains(log(), strerror(ECONNREFUSED)));
    session.serverAddress = "not a host name";
    EXPECT_EQ(sessOpen(session), -53);
    EXPECT_EQ(openDescriptors(), descriptors);
    EXPECT_EQ(session.sendBuffer, nullptr);

    session.serverAddress = "LOCALHOST";
    // The upper half of the port number is dropped: 40000 + 65536 still reaches port 40000.
    session.serverPort = good.serverPort + 0x10000;
    signOn("");
    EXPECT_EQ(requests(), "");
}

TEST_F(Connection, BytesLeaveWhenTheBufferOverflowsOrAReadBegins) {
    options.tcpBuffSize = 1024;
    signOn("");
    std::string data;
    for (int i = 0; i < 3500; ++i) data += static_cast<char>(i % 251);
    auto pending = [&] { return session.sendNext - session.sendBuffer; };

    EXPECT_EQ(TcpWrite(session, asBytes(data).first(1024)), 0);
    // A buffer filled to the last byte is not sent yet. It leaves when more bytes arrive.
    EXPECT_EQ(pending(), 1024);
    EXPECT_EQ(TcpWrite(session, asBytes(data).subspan(1024)), 0);
    // Three full buffers of 1024 have left, and 428 bytes wait.
    EXPECT_EQ(pending(), 3500 % 1024);
    // A read of no bytes still flushes. Without that, a request could sit in the buffer while the
    // client waits for its answer.
    EXPECT_EQ(TcpRead(session, {}), 0);
    EXPECT_EQ(pending(), 0);
    EXPECT_EQ(requests(), toHex(data));

    signOn("");
    TcpWrite(session, asBytes("dropped"));
    // With closeAbort set, the close drops the pending bytes and sends no SignOff either, so the
    // server hears the sign-on and nothing more.
    session.closeAbort = 1;
    EXPECT_EQ(heard(), wire(kIdentify + signOnVerb("04", "'Px' 'AB' 'me'")));
}

TEST_F(Connection, SignalsDoNotDisturbAReceive) {
    static std::atomic<int> signals;
    struct sigaction counting {};
    // The handler is installed without SA_RESTART, so a blocking receive returns early with EINTR
    // and has to be repeated.
    counting.sa_handler = [](int) { ++signals; };
    sigaction(SIGUSR1, &counting, nullptr);

    // The capture is evaluated on the test's own thread, the one that receives, so the signals go
    // there and not to the server thread.
    ASSERT_EQ(open([client = pthread_self()](Peer peer) {
                  for (char byte : fromHex(Greeting().whole())) {
                      pthread_kill(client, SIGUSR1);
                      usleep(100);
                      send(peer.socket, &byte, 1, 0);
                  }
                  peer.receive();
              }),
              0);
    EXPECT_GT(signals, 0);
    EXPECT_STREQ(session.serverName, "SRV");
}

// A send that a signal interrupts, or that a slow server takes only in part, goes on where it
// stopped, also where it leaves from the caller's bytes; the trace shows each byte sent once.
TEST_F(Connection, SignalsAndASlowServerDoNotDisturbASend) {
    static std::atomic<int> signals;
    struct sigaction counting {
    }, before{};
    counting.sa_handler = [](int) { ++signals; };
    sigaction(SIGUSR1, &counting, &before);
    // A small buffer and window, with a server that reads 97 bytes at a time, make the socket
    // accept less than it is offered.
    options.tcpBuffSize = 1000;
    options.tcpWindowSize = 2048;

    std::string received;
    ASSERT_EQ(open([&](Peer peer) {
                  peer.send(Greeting().whole());
                  char piece[97];
                  for (ssize_t count; (count = recv(peer.socket, piece, sizeof piece, 0)) > 0;) {
                      received.append(piece, count);
                      usleep(5);
                  }
              }),
              0);
    std::string data;
    // The pattern repeats every 251 bytes, which does not divide the buffer size of 1000, so a
    // buffer that is lost or sent twice shifts the data visibly.
    for (int i = 0; i < 1'000'000; ++i) data += static_cast<char>(i * 131 % 251);
    std::atomic<bool> sending = true;
    std::thread interrupter([&, client = pthread_self()] {
        while (sending) {
            pthread_kill(client, SIGUSR1);
            usleep(30);
        }
    });
    // Pieces that leave the buffer room, fill it, overflow it once and many times.
    const size_t pieces[] = {1, 999, 1000, 1001, 4500, 65535};
    Bytes rest = asBytes(data);
    for (size_t next = 0; !rest.empty() && !HasFailure(); ++next) {
        Bytes piece = rest.first(std::min(pieces[next % std::size(pieces)], rest.size()));
        EXPECT_EQ(TcpWrite(session, piece), 0);
        rest = rest.subspan(piece.size());
    }
    EXPECT_EQ(TcpFlush(session), 0);
    sending = false;
    // The interrupter must have ended before the old handler returns, as SIGUSR1 ends the process
    // by default.
    interrupter.join();
    // The server thread fills `received`, so it may be read only after this join.
    heard();
    sigaction(SIGUSR1, &before, nullptr);

    constexpr size_t kSignOnBytes = 4 + 48;
    EXPECT_GT(signals, 0);
    EXPECT_EQ(received.size(), kSignOnBytes + data.size() + fromHex(kSignOff).size());
    EXPECT_TRUE(received.substr(kSignOnBytes, data.size()) == data);
    // The counts that follow "Sent, " in the trace are added up. A partial send traced at its full
    // length would make the sum larger than what arrived.
    size_t dumped = 0;
    std::string traced = trace();
    for (size_t at = traced.find("Sent, "); at != std::string::npos;
         at = traced.find("Sent, ", at + 1)) {
        dumped += strtoul(traced.c_str() + at + strlen("Sent, "), nullptr, 10);
    }
    EXPECT_EQ(dumped, received.size());
}

TEST_F(Connection, AnImpossibleOrCutFrameClosesTheSession) {
    // The frames are a length below the header's own 4 bytes, a length one above the largest
    // allowed, a body that ends after 2 of 4 bytes, and half a length.
    for (const char* frame : {"0003 18 a5", "8009 07 a5", "0008 07 a5 0102", "00"}) {
        SCOPED_TRACE(frame);
        signOn(frame);
        EXPECT_EQ(VerbReader(session).receive(), -50);
        EXPECT_EQ(session.state, sInit);
        EXPECT_EQ(cuBeginTxn(session), -50);
        EXPECT_EQ(VerbReader(session).receive(), -50);
        // The connection is already closed, so the later close sends no SignOff.
        EXPECT_FALSE(heard().ends_with(wire(kSignOff)));
    }

    trReset();
    // The first verb has 32776 bytes, 8008 in hexadecimal, and is the longest accepted. The second
    // has 9 bytes and does not fit the buffer of 8.
    signOn(verb("07", std::string(2 * 32772, 'a')) + verb("07", "0102030405"));
    EXPECT_EQ(VerbReader(session).receive(), 0);
    uint8_t small[8];
    EXPECT_EQ(VerbReader(session, small).receive(), -50);
}

TEST_F(Connection, ADeadServerGivesACodeAndNoSignal) {
    // With the default action a SIGPIPE would end the test process, so reaching the end shows that
    // none was raised.
    signal(SIGPIPE, SIG_DFL);
    ASSERT_EQ(open([](Peer peer) {
                  peer.send(Greeting().whole());
                  peer.receiveVerb();
                  peer.receiveVerb();
              }),
              0);
    // The first failure may be a reset. The close then tries again, which is what would raise it.
    EXPECT_TRUE(eventually([&] { return cuBeginTxn(session) != 0 || TcpFlush(session) != 0; }));
    EXPECT_EQ(cuPing(session), -50);
    EXPECT_EQ(session.state, sInit);
}

TEST_F(SignOn, KeepsWhatTheServerSaysInEitherCodeSet) {
    // The server says 28 February 1996. Two days more, in a leap year, make it 1 March, as the
    // date below expects.
    trProcTestFlags("BUMPDAYS:2");
    for (const auto& [greeting, texts] :
         {std::pair{Greeting(), "'Px' 'AB' 'me'"}, std::pair{kEbcdicServer, "d7a7 c1c2 9485"}}) {
        signOn(verb("18"), greeting);
        EXPECT_EQ(session.state, sSignedOn);
        EXPECT_EQ(session.serverKind, 9);
        EXPECT_STREQ(session.serverText1, "abc");
        EXPECT_STREQ(session.serverText2, "xy");
        EXPECT_STREQ(session.serverName, "SRV");
        EXPECT_EQ(toHex(asText(bytesOf(session.serverDate))), wire("07cc 03 01 0a 0b 0c"));
        EXPECT_EQ(std::tuple(session.serverVersion, session.serverRelease, session.serverLevel,
                             session.serverSubLevel),
                  std::tuple(2, 1, 5, 7));
        // Capabilities are numbered from the highest bit of the first byte: 10 there is number 3,
        // and the last bit of the 16 bytes is number 127.
        EXPECT_TRUE(session.serverCapabilities.has(3) && session.serverCapabilities.has(127));
        EXPECT_FALSE(session.serverCapabilities.has(4));
        EXPECT_EQ(session.serverSettings.compression, ServerCompression::clientDecides);
        EXPECT_EQ(session.maxTxnObjects, 256);
        EXPECT_EQ(session.authDate.second, 58);
        EXPECT_EQ(cuPing(session), 0);
        // The node name "ab" goes out in capitals, while platform and owner keep their case.
        EXPECT_EQ(heard(),
                  wire(kIdentify + signOnVerb("04", texts) + "0004 18 a5") + wire(kSignOff));
    }
    EXPECT_EQ(log(), "");
}

TEST_F(SignOn, OpenRegistrationSkipsTheAuthentication) {
    // The server asks for authentication, yet this kind of session neither sends a password verb
    // nor waits for the confirmation, which the replies leave out.
    Greeting server = {.authentication = "01"};
    session.signOnKind = SignOnKind::openRegistration;
    EXPECT_EQ(open(server.identifyResp() + server.signOnResp()), 0);
    EXPECT_EQ(heard(), wire(kIdentify + signOnVerb("02", "'Px' 'AB' 'me'") + kSignOff));
}

TEST_F(SignOn, ARefusalOrAMalformedReplyClosesTheSession) {
    std::string identified = Greeting().identifyResp();
    std::string accepted = identified + Greeting().signOnResp();
    std::string challenged = identified + Greeting{.authentication = "01"}.signOnResp();
    // Offset 13 holds where "abc" begins. Moved from 2 to 3, its three bytes would run past the
    // five bytes of text.
    std::string strayText = toHex(Image(fromHex(identified)).put16(13, 3).bytes);
    // The last column tells whether a SignOff is sent before the close. Among the replies to a
    // password, 15 bytes or an offset of 1 are malformed and give 136, while 16 well-placed bytes
    // with the wrong content give 137.
    const struct {
        std::string replies;
        int code;
        bool signsOff;
    } cases[] = {
        {verb("18"), 136, true},
        {verb("1e", "09 15"), 136, true},
        {strayText, 136, true},
        {identified + verb("1c", "ffff 0002 00 01030201000100 0100 'SRV'"), 136, false},
        {identified + Greeting{.result = "02"}.signOnResp(), 52, false},
        {identified + Greeting{.authentication = "02"}.signOnResp(), 136, true},
        {accepted + verb("11", "07cc0c1f173b3a 02"), 137, true},
        {accepted + verb("11", "07cc0c1f173b3a"), 136, true},
        {challenged + verb("18"), 136, true},
        {challenged + verb("16", "0000 000f" + std::string(30, '1')), 136, true},
        {challenged + verb("16", "0001 0010" + std::string(32, '1')), 136, true},
        {challenged + verb("16", "0000 0010" + std::string(32, '1')), 137, false},
    };
    for (const auto& [replies, code, signsOff] : cases) {
        SCOPED_TRACE(replies);
        session.errorFlag = false;
        EXPECT_EQ(open(replies), code);
        EXPECT_EQ(session.state, sInit);
        EXPECT_EQ(heard().ends_with(wire(kSignOff)), signsOff);
    }

    std::string whole = wire(Greeting().whole());
    // Two digits are one byte, so the greeting is cut after every byte in turn, beginning with
    // none at all.
    for (size_t cut = 0; cut < whole.size(); cut += 2) {
        EXPECT_EQ(open(whole.substr(0, cut)), -50) << cut;
    }
    EXPECT_FALSE(contains(log(), "QMT01")) << "a message is missing from the repository";
}

TEST_F(SignOn, ThePasswordCallbackMayGiveUp) {
    std::string replies = Greeting{.authentication = "01"}.whole();
    // A callback result of -1 becomes 101, and -102 becomes 102. Unlike after a refusal by the
    // server, the session stays opened.
    for (auto [result, code] : {std::pair{-1, 101}, std::pair{-102, 102}}) {
        callbackResult = result;
        EXPECT_EQ(open(replies), code);
        EXPECT_EQ(session.state, sOpened);
    }
    callbackResult = 0;
    password = "";
    EXPECT_EQ(open(replies), 137);
}

TEST_F(SignOn, TheAgentsCopyTakesOnlyTextsThatFitItsSlots) {
    char text1[kAgentServerText1Size], text2[kAgentServerText2Size], name[kAgentServerNameSize];
    session.inAgent = true;
    // In the agent the texts are copied into slots that the caller provides, here arrays of this
    // test.
    session.serverText1 = text1, session.serverText2 = text2, session.serverName = name;
    auto withName = [](const std::string& length, const std::string& text) {
        return Greeting().identifyResp() +
               verb("1c", "0000" + length + "00 01030201000100 0100" + text) + kAuthenticated;
    };
    // Sixteen letters and their terminator just fit the slot for the name. One letter more is
    // refused instead of being cut.
    EXPECT_EQ(open(withName("0010", "'sixteen letters.'")), 0);
    EXPECT_STREQ(text1, "abc");
    EXPECT_STREQ(name, "sixteen letters.");
    EXPECT_EQ(open(withName("0011", "'seventeen letters'")), 136);
    // The arrays end with this test, but the fixture still closes and terminates the session
    // afterwards.
    session.serverText1 = session.serverText2 = session.serverName = nullptr;
    session.inAgent = false;
}

// A short key is filled up with zeroes. Each call starts again from the fixed initial vector, and
// the result is as long as the data, also when that is no multiple of 8.
std::string des(DesDirection direction, std::string_view key, std::string data) {
    DesBlock block{};
    copyBytes(block, asBytes(key));
    desCipherData(direction, block, kDesFixedIv,
                  {reinterpret_cast<uint8_t*>(data.data()), data.size()});
    return data;
}

/// The server's side of a sign-on with a password, and of a password change after it.
struct PasswordServer {
    std::string storedPassword;
    std::string proposal, response, verUpd;

    // The client chooses the session key and sends it as the first 8 bytes of its proposal.
    std::string sessionKey() const { return proposal.substr(0, 8); }

    void operator()(Peer peer) {
        using enum DesDirection;
        Greeting greeting = {.codeSet = "16", .authentication = "01"};
        peer.send(greeting.identifyResp() + greeting.signOnResp());
        peer.receiveVerb();
        peer.receiveVerb();
        std::string opening = peer.receiveVerb();
        EXPECT_EQ(toHex(opening.substr(0, 8)), wire("0018 16 a5 0000 0010"));

        DesBlock key{};
        desUtEncKey(asBytes(storedPassword), key);
        // The opening is enciphered under a key made from the password. It holds the session key
        // and 8 bytes that the server must give back to prove that it knows the password too.
        proposal = des(decipher, asText(key), opening.substr(8));
        // The answer returns the client's 8 bytes and adds 8 of the server's own, all under the
        // session key. The client in turn has to send those back.
        std::string answer = des(encipher, sessionKey(), proposal.substr(8) + "CHALLENG");
        peer.send(verb("16", "0000 0010" + toHex(answer)));
        response = peer.receiveVerb();
        // The commit for the password change is sent in advance. The next two verbs are the begin
        // of the transaction and the change itself.
        peer.send(kAuthenticated + kCommit);
        peer.receiveVerb();
        verUpd = peer.receiveVerb();
        peer.receive();
    }
};

TEST_F(SignOn, ProvesThePasswordAndChangesItUnderTheSessionKey) {
    using enum DesDirection;
    PasswordServer server = {fromHex("e2c5c3d9c5e3")};  // SECRET
    // std::ref keeps the script from being copied, so what it records can be read from `server`
    // afterwards.
    ASSERT_EQ(open(std::ref(server)), 0);
    EXPECT_TRUE(session.authenticated);
    EXPECT_EQ(cuUpdVerifier(session, "secret", "aaaaaaaab"), 0);
    heard();

    std::string key = server.sessionKey();
    EXPECT_EQ(server.response, fromHex("0010 16 a5 0000 0008") + des(encipher, key, "CHALLENG"));
    // The length 001b is 12 bytes of header and lengths, 6 of old password and 9 of new. Each
    // password is enciphered on its own, in capitals and in EBCDIC.
    EXPECT_EQ(server.verUpd, fromHex("001b da a5 0000 0006 0006 0009") +
                                 des(encipher, key, server.storedPassword) +
                                 des(encipher, key, fromHex("c1c1c1c1c1c1c1c1c2")));
    // Closing clears the session key and the mark that goes with it.
    EXPECT_FALSE(session.authenticated);
    EXPECT_EQ(session.sessionKey, DesBlock{});

    password = "wrong";
    EXPECT_EQ(open(std::ref(server)), 137);
    heard();
    // The server still gets a verb of 16 bytes, as long as a real response, although the sign-on
    // has failed.
    EXPECT_EQ(server.response.size(), 16U);
}

TEST_F(SignOn, APasswordChangeLeavesNoTraceOfThePasswords) {
    options.tcpBuffSize = 1024;
    // The buffer overflows between the two passwords, or in front of both, which then wait in it
    // for the flush.
    for (size_t before : {1024 - 4 - 12 - 8, 1024 - 4 - 12}) {
        signOn(kCommit);
        std::string filler(before, '.');
        TcpWrite(session, asBytes(filler));
        EXPECT_EQ(cuUpdVerifier(session, "wvwvwvwv", "jxjxjxjx"), 0);

        // The buffers are copied before requests() closes the session, after which they may no
        // longer be read.
        std::string memory = std::string(asText(verbBufferOf(session))) +
                             std::string(asText({session.sendBuffer, 1024}));
        EXPECT_EQ(requests(), toHex(filler) + wire(kBeginTxn + "001c da a5 0000 0008 0008 0008" +
                                                   "'WVWVWVWV' 'JXJXJXJX'" + kCommit));
        // This shows that the trace does dump what is sent, so a missing password below means
        // something.
        EXPECT_TRUE(contains(trace(), "000412A5"));
        // Passwords of letters that no other test sends, which a block that the heap gives
        // again might still hold.
        for (const char* secret : {"wvwv", "jxjx", "WVWV", "JXJX", "575657", "4A584A"}) {
            EXPECT_FALSE(contains(trace() + log() + memory, secret)) << before << " " << secret;
        }
    }
}

TEST_F(SignOn, APasswordChangeCanFail) {
    signOn(abortWith("07") + abortWith("00"));
    // An empty or too long password is refused before anything is sent. No reply is used up, so
    // the abort with reason 07 still answers the third call.
    EXPECT_EQ(cuUpdVerifier(session, "", "new"), 113);
    EXPECT_EQ(cuUpdVerifier(session, "old", std::string(65, 'n')), 113);
    EXPECT_EQ(cuUpdVerifier(session, "old", std::string(64, 'n')), 7);
    EXPECT_EQ(cuUpdVerifier(session, "old", "new"), 2302);
}

}  // namespace
