// From the server's verbs to the application's buffer: skipping, expanding, and taking off the
// data header.
#include "api/object_reader.h"

#include <algorithm>

#include "api/heap.h"
#include "api/uint64_pair.h"
#include "messages/api.h"
#include "services/trace.h"
#include "session/lzw/lzw.h"
#include "session/transaction.h"
#include "session/verb_reader.h"

namespace {

constexpr size_t kExpandBufferSize = 32768;

struct BeginObjDataVerb {
    static constexpr VerbType kType = VerbType::beginObjData;
    VerbHeader header;
    be64 id;
};

struct EndObjDataVerb {
    static constexpr VerbType kType = VerbType::endObjData;
    VerbHeader header;
    be64 id;
    uint8_t reason;
};
static_assert(sizeof(EndObjDataVerb) == 13);

int traceFailure(int code) {
    if (code != VRN_RC_OK) trPrintf(tr::kApi, "sessRecvVerb received rc = %d\n", code);
    return code;
}

int receive(VerbReader& verb) { return traceFailure(verb.receive()); }

int outOfSequence(const VerbReader& verb) {
    trLogPrintf(tr::kTxn, "Out of sequence verb: verb = %#x\n", static_cast<unsigned>(verb.type()));
    return VRN_RC_UNEXPECTED;
}

// A failure here shows at the next receive.
void answerConfirm(Session& session) {
    if (int code = cuConfirmResp(session, ConfirmReply::yes)) {
        trNlsPrintf(tr::kGeneral | tr::kTxn, msg::kConfirmNotAnswered, code);
    }
}

// Whether an abort only announces a mount that the application waits for, which is then noted.
bool awaitMount(GetWork& work, int reason) {
    if (reason != VRN_RC_MOUNT_NEEDED || !work.mountWait || !work.object.firstVerb) return false;
    work.object.awaitingMount = true;
    return true;
}

// How the server's EndTxn ends the stream; VRN_RC_MORE when it goes on after a mount.
int endOfStream(VerbReader& verb, GetWork& work) {
    auto end = verb.fixed<EndTxnVerb>();
    int result = verb.ok() ? VRN_RC_FINISHED : VRN_RC_PROTOCOL_ERROR;
    if (end.vote == Vote::abort) {
        trPrintf(tr::kApi, "Server aborted transaction. Reason code: %d\n", end.reason);
        if (end.reason != VRN_RC_DATA_ENDED) result = abortCode(end.reason);
    }
    if (awaitMount(work, result)) return VRN_RC_MORE;
    work.streamOpen = false;
    return result;
}

// The same for EndObjData and the object.
int endOfObject(VerbReader& verb, GetWork& work) {
    uint8_t reason = verb.fixed<EndObjDataVerb>().reason;
    if (!verb.ok()) return VRN_RC_PROTOCOL_ERROR;
    if (reason == 0 || reason == VRN_RC_DATA_ENDED) return VRN_RC_FINISHED;
    trPrintf(tr::kApi, "Server aborted sub-transaction. Reason code: %d\n", reason);
    return awaitMount(work, reason) ? VRN_RC_MORE : abortCode(reason);
}

// A stream that ends well inside an object, before its EndObjData, has still lost the rest of it,
// unless the object only waited for a mount that never came.
int cutShort(int outcome, const ObjectProgress& object) {
    if (outcome != VRN_RC_FINISHED) return outcome;
    bool neverMounted = object.awaitingMount && object.firstVerb;
    return neverMounted ? VRN_RC_MOUNT_NEEDED : VRN_RC_PROTOCOL_ERROR;
}

// The end of a compressed object also flushes the expander.
void setOutcome(ObjectProgress& object, int outcome) {
    object.outcome = outcome;
    if (outcome == VRN_RC_MORE || !object.compressed) return;
    object.expanderInput = {};
    object.expanding = true;
}

// Drops the rest of the stream. A failure of that is returned in place of `why`.
int giveUp(Session& session, GetWork& work, int why) {
    int code = drainStream(session, work);
    return code != VRN_RC_OK ? code : why;
}

int startExpansion(Session& session, GetWork& work) {
    trPrintf(tr::kApi, "Expanding file while restoring\n");
    work.expandBuffer = static_cast<uint8_t*>(malloc(kExpandBufferSize));
    int code = work.expandBuffer ? cmInitExpand(kMaxExpandBits) : VRN_RC_NO_MEMORY;
    return code == VRN_RC_OK ? code : giveUp(session, work, code);
}

int takeData(Session& session, GetWork& work, Bytes body) {
    ObjectProgress& object = work.object;
    if (object.firstVerb && !body.empty()) {
        object.firstVerb = false;
        object.compressed = static_cast<Compression>(body[0]) != Compression::none;
        body = body.subspan(sizeof(Compression));
        if (object.compressed) {
            if (int code = startExpansion(session, work)) return code;
        }
    }
    if (object.compressed) {
        object.expanderInput = body;
        object.expanding = !body.empty();  // an empty input would end the stream
    } else {
        object.undelivered = body;
    }
    return VRN_RC_OK;
}

// A range is raw bytes, without the compression byte or the data header.
void takeRange(ObjectProgress& object, Bytes body) {
    object.firstVerb = false;
    object.typeRead = true;
    Make64(&object.remaining, body.size());
    object.undelivered = body;
}

// Where the body of the next Data verb may go at once: the room left in the buffer, as far as the
// body is known to be nothing but data of the record in hand.
MutableBytes roomForData(const ObjectProgress& object, const ApiBuffer& buffer) {
    if (object.firstVerb || object.compressed || !object.typeRead || object.headerBytes > 0) {
        return {};
    }
    MutableBytes whole(static_cast<uint8_t*>(buffer.data), buffer.length);
    MutableBytes room = whole.subspan(buffer.used);
    return room.first(std::min<uint64_t>(room.size(), wholeOf(object.remaining)));
}

int takeNextVerb(Session& session, GetWork& work, ApiBuffer& buffer) {
    ObjectProgress& object = work.object;
    VerbReader verb(session);
    size_t taken = 0;
    if (int code = traceFailure(verb.receive(roomForData(object, buffer), taken))) return code;
    buffer.used += taken;
    Decr64(&object.remaining, object.remaining, taken);

    switch (verb.type()) {
        case VerbType::data: return takeData(session, work, verb.body().subspan(taken));
        case VerbType::partialObjData: takeRange(object, verb.body()); break;
        case VerbType::confirm: answerConfirm(session); break;
        case VerbType::endObjData: setOutcome(object, endOfObject(verb, work)); break;
        case VerbType::endTxn: setOutcome(object, cutShort(endOfStream(verb, work), object)); break;
        default: return outOfSequence(verb);
    }
    return VRN_RC_OK;
}

int expandMore(Session& session, GetWork& work) {
    ObjectProgress& object = work.object;
    size_t produced = 0;
    CmStatus status{};
    int code = cmExpandData(object.expanderInput, {work.expandBuffer, kExpandBufferSize}, produced,
                            status);
    object.expanding = code == VRN_RC_OK && status == CmStatus::outputReady;
    if (object.expanding) object.undelivered = {work.expandBuffer, produced};

    if (code == VRN_RC_PLAIN_DATA) {
        trPrintf(tr::kApi, "Assumed compressed file not compressed\n");
        trPrintf(tr::kApi, "Restoring file data without expanding\n");
        trPrintf(tr::kApi, "This shouldn't happen any more!!!\n");
        object.compressed = false;
        object.undelivered = object.expanderInput;
        return VRN_RC_OK;
    }
    if (code == VRN_RC_OK || code == VRN_RC_FINISHED) return VRN_RC_OK;
    if (code == VRN_RC_CODES_TOO_WIDE) {
        trPrintf(tr::kApi, "File was compressed with more LZW bits than this\n");
        trPrintf(tr::kApi, "expander could handle.\n");
        return giveUp(session, work, code);
    }
    trPrintf(tr::kApi, "Got a rc = %d\n", code);
    return code;
}

void collectRecordHeader(ObjectProgress& object) {
    MutableBytes missing = mutableBytesOf(object.header).subspan(object.headerBytes);
    size_t count = copyBytes(missing, object.undelivered);
    object.undelivered = object.undelivered.subspan(count);
    object.headerBytes += count;
    if (count < missing.size()) return;
    object.remaining = pairOf(object.header.length);
    object.headerBytes = 0;
}

// Moves the undelivered bytes, less the headers among them, into the buffer. VRN_RC_MORE when some
// do not fit.
int ApiWrite(ObjectProgress& object, ApiBuffer& buffer) {
    Bytes& bytes = object.undelivered;
    if (!object.typeRead) {
        if (bytes[0] != kStructuredData) {
            trPrintf(tr::kApi, "ApiWrite: unknown structured data type (%d)\n", bytes[0]);
            return VRN_RC_UNKNOWN_DATA_TYPE;
        }
        object.typeRead = true;
        bytes = bytes.subspan(sizeof kStructuredData);
    }
    while (!bytes.empty()) {
        uint64_t inRecord = std::min<uint64_t>(bytes.size(), wholeOf(object.remaining));
        if (inRecord == 0) {
            collectRecordHeader(object);
            continue;
        }
        if (buffer.used == buffer.length) return VRN_RC_MORE;
        MutableBytes whole(static_cast<uint8_t*>(buffer.data), buffer.length);
        size_t count = copyBytes(whole.subspan(buffer.used), bytes.first(inRecord));
        buffer.used += count;
        bytes = bytes.subspan(count);
        Decr64(&object.remaining, object.remaining, count);
    }
    return VRN_RC_OK;
}

// Delivers what the last verb still holds. VRN_RC_OK when nothing is left of it.
int GetLeftOver(Session& session, GetWork& work, ApiBuffer& buffer) {
    ObjectProgress& object = work.object;
    int code = VRN_RC_OK;
    while (code == VRN_RC_OK && (!object.undelivered.empty() || object.expanding)) {
        code = object.undelivered.empty() ? expandMore(session, work) : ApiWrite(object, buffer);
    }
    return code;
}

// An object that ends inside a header, or short of the length that one gave, has lost bytes.
int finalOutcome(const ObjectProgress& object) {
    bool hasLength = object.header.length != DataRecordHeader::kToTheEnd;
    bool cut = object.headerBytes > 0 || (hasLength && wholeOf(object.remaining) > 0);
    return cut && object.outcome == VRN_RC_FINISHED ? VRN_RC_PROTOCOL_ERROR : object.outcome;
}

void InitGetInfo(GetWork& work) {
    release(work.expandBuffer);
    work.object = {};
}

}  // namespace

int SearchObj(Session& session, GetWork& work, UInt64Pair id) {
    InitGetInfo(work);
    VerbReader verb(session);
    while (work.streamOpen) {
        if (int code = receive(verb)) return code;
        switch (verb.type()) {
            case VerbType::beginObjData: {
                uint64_t found = verb.fixed<BeginObjDataVerb>().id;
                if (!verb.ok()) return VRN_RC_PROTOCOL_ERROR;
                if (found != wholeOf(id)) break;
                work.object.awaitingMount = false;
                return VRN_RC_OK;
            }
            // The rest of an object that the application has left.
            case VerbType::data:
            case VerbType::partialObjData:
            case VerbType::endObjData: break;
            case VerbType::confirm: answerConfirm(session); break;
            case VerbType::endTxn:
                if (int code = endOfStream(verb, work); code != VRN_RC_MORE) return code;
                break;
            default: return outOfSequence(verb);
        }
    }
    return VRN_RC_FINISHED;
}

int RestoreObj(Session& session, GetWork& work, ApiBuffer& buffer) {
    ObjectProgress& object = work.object;
    int code = VRN_RC_OK;
    while (code == VRN_RC_OK) {
        code = GetLeftOver(session, work, buffer);
        if (code != VRN_RC_OK) break;
        code = object.outcome == VRN_RC_MORE ? takeNextVerb(session, work, buffer)
                                             : finalOutcome(object);
    }
    if (code == VRN_RC_MORE) return code;

    // The object is over. Asking again must neither deliver more of it nor read into the next.
    InitGetInfo(work);
    object.outcome = work.streamOpen ? code : VRN_RC_FINISHED;
    return code;
}

int drainStream(Session& session, GetWork& work) {
    if (!work.streamOpen) return VRN_RC_OK;
    if (int code = cuFlushServerStream(session)) return code;
    work.streamOpen = false;
    return VRN_RC_OK;
}

void releaseGetWork(GetWork*& work) {
    if (work) free(work->expandBuffer);
    release(work);
}
