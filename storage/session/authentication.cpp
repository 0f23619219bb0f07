// Everything that handles a password: the challenge and response of the sign-on, and the password
// change. No password, key or challenge is traced, and each is wiped after use.
#include "common/scope_guard.h"
#include "common/text.h"
#include "messages/session.h"
#include "services/code_set.h"
#include "services/words.h"
#include "session/logged_steps.h"
#include "session/sign_on.h"
#include "session/transaction.h"
#include "session/verb_builder.h"

namespace {

struct SignOnAuthVerb {
    static constexpr VerbType kType = VerbType::signOnAuth;
    VerbHeader header;
    VarFieldDesc data;
};

struct AuthResultVerb {
    static constexpr VerbType kType = VerbType::authResult;
    static constexpr uint8_t kAuthenticated = 1;
    VerbHeader header;
    nfDate date;
    uint8_t result;
};
static_assert(sizeof(AuthResultVerb) == 12);

struct VerUpdVerb {
    static constexpr VerbType kType = VerbType::verUpd;
    VerbHeader header;
    VarFieldDesc current;
    VarFieldDesc next;
};

/// The client's opening, enciphered under the password's key.
struct Proposal {
    DesBlock sessionKey;
    DesBlock challenge;
};

/// The server's answer, enciphered under the session key, which only the password unlocks.
struct Answer {
    DesBlock echo;
    DesBlock challenge;
};

bool hasPasswordLength(std::string_view password) {
    return !password.empty() && password.size() <= kMaxPasswordLength;
}

void derivePasswordKey(const Session& session, std::string_view password, DesBlock& key) {
    uint8_t copy[kMaxPasswordLength];
    MutableBytes text(copy, copyBytes(copy, asBytes(password)));
    MemUpper(text);
    Cvt2ServerCS(session.serverCodeSet, text);
    desUtEncKey(text, key);
    wipe(copy);
}

/// Enciphers `data` in place and sends it.
int sendEnciphered(Session& session, const DesBlock& key, MutableBytes data, Message<int> failure,
                   Message<> consequence) {
    desCipherData(DesDirection::encipher, key, kDesFixedIv, data);
    int code = logFailure(cuSignOnAuth(session, data), failure);
    if (code != 0) trNlsLogPrintf(tr::kSession, consequence);
    return code;
}

int receiveAnswer(Session& session, Answer& answer) {
    VerbReader verb(session);
    if (int code = logFailure(verb.receive(), msg::kAuthAnswerUnread)) return code;
    ByteReader data(verb.field(verb.fixed<SignOnAuthVerb>().data));
    answer = data.read<Answer>();
    if (!data.ok()) {
        trNlsLogPrintf(tr::kSession, msg::kAuthAnswerExpected, verb.bytes().size());
        return rc::kProtocolViolation;
    }
    desCipherData(DesDirection::decipher, session.sessionKey, kDesFixedIv, mutableBytesOf(answer));
    return 0;
}

int sendVerUpd(Session& session, std::string_view current, std::string_view next) {
    VerbBuilder<VerUpdVerb> verb(session);
    verb->current = verb.addUpperText(current);
    verb->next = verb.addUpperText(next);
    MutableBytes fields[] = {verb.field(verb->current), verb.field(verb->next)};
    if (session.authenticated) {
        for (MutableBytes field : fields) {
            desCipherData(DesDirection::encipher, session.sessionKey, kDesFixedIv, field);
        }
        desForgetKey();
    }
    int code = verb.send();
    if (session.verbBuffer) wipe(session.verbBuffer, verb.size());
    return code;
}

void registerPassword(Session& session, std::string_view password) {
    char upper[kMaxPasswordLength + 1];
    copyText(upper, password);
    StrUpper(upper);
    sessRegisterPswd(session, upper);
    wipe(upper);
}

}  // namespace

int cuSignOnAuth(Session& session, Bytes data) {
    uint8_t buffer[sizeof(SignOnAuthVerb) + sizeof(Proposal)];
    VerbBuilder<SignOnAuthVerb> verb(session, buffer);
    verb->data = verb.add(data);
    return logFailure(verb.send(), msg::kSignOnAuthUnsent);
}

int Authenticate(Session& session, std::string_view password) {
    if (!hasPasswordLength(password)) return rc::kAuthenticationFailed;
    struct {
        DesBlock passwordKey;
        DesBlock challenge;
        Proposal proposal;
        Answer answer;
    } secrets{};
    ScopeGuard forget([&] {
        wipe(secrets);
        desForgetKey();
    });

    derivePasswordKey(session, password, secrets.passwordKey);
    if (!desUtRandKey(session.sessionKey) || !desUtRandKey(secrets.challenge)) {
        return rc::kSystemError;
    }
    secrets.proposal = {session.sessionKey, secrets.challenge};
    trNlsPrintf(tr::kVerbInfo, msg::kAuthProposing);
    if (int code = sendEnciphered(session, secrets.passwordKey, mutableBytesOf(secrets.proposal),
                                  msg::kAuthProposalUnsent, msg::kAuthNotBegun)) {
        return code;
    }

    if (int code = receiveAnswer(session, secrets.answer)) return code;
    trNlsPrintf(tr::kVerbInfo, msg::kAuthAnswered);

    // The server waits for this response even when it has failed the client's own challenge.
    trNlsPrintf(tr::kVerbInfo, msg::kAuthResponding);
    if (int code = sendEnciphered(session, session.sessionKey, secrets.answer.challenge,
                                  msg::kAuthResponseUnsent, msg::kAuthNotFinished)) {
        return code;
    }
    if (secrets.answer.echo != secrets.challenge) {
        trNlsPrintf(tr::kSession, msg::kAuthWrongEcho);
        session.errorFlag = true;
        return rc::kAuthenticationFailed;
    }
    session.authenticated = true;
    return 0;
}

int cuGetAuthResult(Session& session) {
    VerbReader verb(session);
    if (int code = logFailure(verb.receive(), msg::kAuthResultUnread)) return code;
    auto reply = verb.fixed<AuthResultVerb>();
    if (!verb.ok()) return rejectVerb(verb, msg::kAuthResultExpected);
    if (reply.result != AuthResultVerb::kAuthenticated) {
        trNlsLogPrintf(tr::kSession, msg::kAuthRefused, reply.result);
        return rc::kAuthenticationFailed;
    }
    session.authDate = reply.date;
    return 0;
}

int cuUpdVerifier(Session& session, std::string_view current, std::string_view next) {
    if (!hasPasswordLength(current) || !hasPasswordLength(next)) return rc::kBadPasswordLength;
    trNlsPrintf(tr::kVerbInfo, msg::kVerUpdArguments, "****", "****");

    if (int code = cuBeginTxn(session)) return code;
    if (int code = logFailure(sendVerUpd(session, current, next), msg::kVerUpdUnsent)) return code;
    Vote vote = Vote::commit;
    uint8_t reason = 0;
    if (int code = cuEndTxn(session, vote, reason)) return code;
    if (vote == Vote::abort) return abortCode(reason);

    registerPassword(session, next);
    return 0;
}
