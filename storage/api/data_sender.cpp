// Cutting an object's data into Data verbs, plain or compressed, with a Confirm now and then.
#include "api/data_sender.h"

#include <algorithm>

#include "api/heap.h"
#include "api/transaction_state.h"
#include "api/uint64_pair.h"
#include "services/options.h"
#include "services/trace.h"
#include "session/lzw/lzw.h"
#include "session/transaction.h"

namespace {

constexpr size_t kDataBodySize = 32764;
constexpr size_t kStagingSize = 32764;

constexpr uint32_t kPlainConfirmInterval = 512000;
constexpr uint32_t kCompressedConfirmInterval = 256000;

// Data that compresses very well yields no verb for a long time; the server must hear from us.
constexpr uint32_t kMaxSilentReads = 22;

// Where the stream goes in the next Data verb.
MutableBytes payloadArea(const Session& session, const SendWork& work) {
    MutableBytes body = verbBufferOf(session).subspan(sizeof(VerbHeader), kDataBodySize);
    return body.subspan(work.firstVerb ? sizeof(Compression) : 0);
}

// Completes the Data verb around `payload` bytes of the payload area; returns its body's length.
size_t frameDataVerb(Session& session, SendWork& work, Compression compression, size_t payload) {
    size_t body = payload + (work.firstVerb ? sizeof compression : 0);
    ByteWriter verb(verbBufferOf(session));
    verb.write(verbHeader(VerbType::data, sizeof(VerbHeader) + body));
    if (work.firstVerb) verb.write(compression);
    work.firstVerb = false;
    return body;
}

// Puts the data header into `target` when the stream begins; returns its size or 0.
size_t startStream(MutableBytes target, SendWork& work) {
    size_t header = work.headerWritten ? 0 : copyBytes(target, bytesOf(ObjDataHeader{}));
    work.headerWritten = true;
    return header;
}

// Moves the next of the stream from `source` to `target`, the data header before all else, and
// returns how much that is.
size_t ApiObjRead(Bytes& source, MutableBytes target, SendWork& work) {
    size_t header = startStream(target, work);
    size_t taken = copyBytes(target.subspan(header), source);
    source = source.subspan(taken);
    return header + taken;
}

bool confirmIsDue(const SendWork& work) { return Cmp64(work.bytesIn, work.nextConfirm) > 0; }

int confirm(Session& session, SendWork& work, uint32_t interval, const char* sender) {
    int code = cuConfirm(session);
    if (code == VRN_RC_WILL_ABORT) trPrintf(tr::kApi, "%s: received VRN_RC_WILL_ABORT\n", sender);
    Incr64(&work.nextConfirm, work.nextConfirm, interval);
    return code;
}

// Each Data verb leaves with its head from the verb buffer and its data from the caller's memory.
int UncompressedObjSend(Session& session, Bytes source, SendWork& work) {
    while (!source.empty()) {
        MutableBytes area = payloadArea(session, work);
        size_t header = startStream(area, work);
        Bytes data = source.first(std::min(source.size(), area.size() - header));
        source = source.subspan(data.size());
        size_t body = frameDataVerb(session, work, Compression::none, header + data.size());
        Incr64(&work.bytesIn, work.bytesIn, body);
        if (confirmIsDue(work)) {
            int code = confirm(session, work, kPlainConfirmInterval, "UncompressedObjSend");
            if (code != VRN_RC_OK) return code;
        }
        if (tracing(tr::kApi)) {  // checked here as well: this is a hot path
            trPrintf(tr::kApi, "SendData:  readLen = %hd\n", static_cast<short>(body));
            trPrintf(tr::kApi, "UncompressedObjSend: Sending a %u byte DataVerb.\n",
                     static_cast<unsigned>(sizeof(VerbHeader) + body));
        }
        Bytes head = verbBufferOf(session).first(sizeof(VerbHeader) + body - data.size());
        if (int code = sessSendVerbParts(session, head, data)) return code;
    }
    return VRN_RC_OK;
}

// What is traced when the compressed stream has outgrown the data that it was made from.
struct GrowthTrace {
    const char* finding;
    const char* givingUp;
    const char* goingOn;
};

constexpr GrowthTrace kGrewAtOnce = {
    "File grew while compressing BEFORE first buffer sent to server.\n",
    "Sending file uncompressed\n",
    "COMPRESSALways=YES: Continuing compressed file send\n",
};
constexpr GrowthTrace kGrewLater = {
    "File grew while compressing AFTER data has been sent to server.\n",
    "COMPRESSALways=NO: Aborting file send\n",
    "COMPRESSALways=YES: Continuing file send\n",
};

int checkGrowth(const SendWork& work, UInt64Pair compressed, const GrowthTrace& texts,
                bool& traced) {
    if (Cmp64(compressed, work.bytesIn) <= 0) return VRN_RC_OK;
    bool goOn = options.compressAlways == toggle::kOn;
    if (!traced) {
        trPrintf(tr::kApi, "%s", texts.finding);
        trPrintf(tr::kApi, "%s", goOn ? texts.goingOn : texts.givingUp);
    }
    traced = true;
    return goOn ? VRN_RC_OK : VRN_RC_DATA_GREW;
}

int sendCompressedVerb(Session& session, SendWork& work, size_t produced, bool& growthTraced) {
    if (work.firstVerb) {
        UInt64Pair firstBlock;
        Make64(&firstBlock, produced);
        if (int code = checkGrowth(work, firstBlock, kGrewAtOnce, growthTraced)) return code;
    }
    size_t body = frameDataVerb(session, work, Compression::lzw, produced);
    Incr64(&work.bytesOut, work.bytesOut, body);
    if (int code = checkGrowth(work, work.bytesOut, kGrewLater, growthTraced)) return code;

    trPrintf(tr::kApi, "SendData: Sending a %u byte DataVerb.\n",
             static_cast<unsigned>(sizeof(VerbHeader) + body));
    work.stagingCount = 0;
    return sessSendVerb(session, verbBufferOf(session));
}

// Hands `input` to the compressor, which ends the stream when it is empty. The last verb stays
// partly filled in the verb buffer until more input or the end comes.
int compress(Session& session, SendWork& work, Bytes input, bool& growthTraced) {
    Incr64(&work.bytesIn, work.bytesIn, input.size());
    if (confirmIsDue(work) || work.stagingCount >= kMaxSilentReads) {
        int code = confirm(session, work, kCompressedConfirmInterval, "CompressedObjSend");
        if (code != VRN_RC_OK) return code;
        work.stagingCount = 0;
    }
    for (;;) {
        size_t produced = 0;
        CmStatus status{};
        int code = cmCompressData(input, payloadArea(session, work), produced, status);
        if (code != VRN_RC_OK) return code == VRN_RC_FINISHED ? VRN_RC_OK : code;
        if (status == CmStatus::inputUsed) return VRN_RC_OK;
        if (produced == 0) continue;
        code = sendCompressedVerb(session, work, produced, growthTraced);
        if (code != VRN_RC_OK) return code;
    }
}

int startCompression(SendWork& work) {
    if (int code = cmInitCompress(kMaxCompressBits)) {
        return code == VRN_RC_NO_MEMORY ? VRN_RC_CANNOT_COMPRESS : code;
    }
    work.staging = static_cast<uint8_t*>(malloc(kStagingSize));
    return work.staging ? VRN_RC_OK : VRN_RC_CANNOT_COMPRESS;
}

int CompressedObjSend(Session& session, Bytes source, SendWork& work) {
    if (!work.headerWritten) {
        if (int code = startCompression(work)) return code;
    }
    bool growthTraced = false;
    for (;;) {
        size_t staged = ApiObjRead(source, {work.staging, kStagingSize}, work);
        if (int code = compress(session, work, {work.staging, staged}, growthTraced)) return code;
        if (source.empty()) return VRN_RC_OK;
        ++work.stagingCount;
    }
}

int apiSendData(Session& session, Compression compression, Bytes source, SendWork& work) {
    return compression == Compression::none ? UncompressedObjSend(session, source, work)
                                            : CompressedObjSend(session, source, work);
}

}  // namespace

int sendDataOnly(SendWork& work, ApiBuffer* data) {
    TBTxn& entry = *apiTxnList;
    entry.bytesTaken = 0;
    if (txnFailure != VRN_RC_OK || !data || data->length == 0) return txnFailure;

    Bytes source(static_cast<const uint8_t*>(data->data), data->length);
    txnFailure = apiSendData(*sessP, entry.compression, source, work);
    if (txnFailure == VRN_RC_OK) data->used = entry.bytesTaken = data->length;
    return txnFailure;
}

int endObjectData(SendWork& work) {
    // A plain object holds nothing back, and one without data has no stream at all.
    if (txnFailure == VRN_RC_OK && work.staging) txnFailure = CompressedObjSend(*sessP, {}, work);
    return txnFailure;
}

void releaseSendWork(SendWork*& work) {
    if (work) free(work->staging);
    release(work);
}
