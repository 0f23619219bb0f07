// Asks the server for a node's policy set.
#include "messages/session.h"
#include "session/logged_steps.h"
#include "session/policy_query.h"

namespace {

// Asks for a node's policy set and collects the answer, in two calls that belong together: cuPSQry
// sends the query in a new transaction, then cuGetPSQryResp reads at most one response and the
// EndTxn that closes it. The bytes handed back are not a copy but lie in the session's verb
// buffer, so they must be used before the next verb is built or received.
struct PsQryVerb {
    static constexpr VerbType kType = VerbType::psQry;
    VerbHeader header;
    VarFieldDesc node;
};

struct PsQryRespVerb {
    static constexpr VerbType kType = VerbType::psQryResp;
    VerbHeader header;
    VarFieldDesc data;
};

}  // namespace

int cuPSQry(Session& session, std::string_view node) {
    trNlsPrintf(tr::kVerbInfo, msg::kPsQryArguments, node);
    VerbBuilder<PsQryVerb> verb(session);
    verb->node = verb.addUpperText(node);
    return sendInNewTxn(session, verb, msg::kPsQryUnbegun, msg::kPsQryUnsent);
}

int cuGetPSQryResp(Session& session, Bytes& data) {
    data = {};
    VerbReader verb(session);
    if (int code = logFailure(verb.receive(), msg::kPsQryRespUnread)) return code;
    // The response may be missing: an EndTxn that comes first is judged below, with `data` still
    // empty.
    if (verb.type() == VerbType::psQryResp) {
        data = verb.field(verb.fixed<PsQryRespVerb>().data);
        if (!verb.ok()) return rejectVerb(verb, msg::kPsQryRespExpected);
        if (int code = logFailure(verb.receive(), msg::kPsQryRespUnread)) return code;
    }
    if (verb.type() == VerbType::psQryResp) {
        trNlsLogPrintf(tr::kSession, msg::kPsQryRespRepeated);
        return rc::kProtocolViolation;
    }

    // The data survives in the buffer only behind an EndTxn no longer than the part that led it.
    auto end = verb.fixed<EndTxnVerb>();
    if (!verb.ok() || verb.bytes().size() > sizeof(PsQryRespVerb)) {
        return rejectVerb(verb, msg::kPsQryRespExpected);
    }
    // An abort for kNoMatch means that there is no policy set, and gets its own code.
    if (end.vote == Vote::abort) {
        trNlsLogPrintf(tr::kSession, msg::kPsQryAborted, end.reason);
        return end.reason == rc::kNoMatch ? rc::kNoPolicySet : abortCode(end.reason);
    }
    trNlsPrintf(tr::kVerbInfo, msg::kPsQryRespLength, data.size());
    return 0;
}
