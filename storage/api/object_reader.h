// Reading the stream of objects that the server sends for a restore or a retrieve.
#pragma once

#include "api/object_format.h"
#include "session/session.h"
#include "vrnapi.h"

/// How far the object that the application reads has come. Bytes go from a verb, perhaps through
/// the expander, to `undelivered`, and from there to the application's buffer. The next verb is
/// received only when all that the last one held has been delivered.
struct ObjectProgress {
    bool firstVerb = true;
    bool compressed = false;
    bool awaitingMount = false;  ///< the server has put the object off until media are mounted

    Bytes expanderInput;     ///< in the verb buffer; empty to flush the expander
    bool expanding = false;  ///< the expander has more to give for that input

    Bytes undelivered;  ///< in the verb buffer or the expand buffer

    // The data header, which may arrive in pieces, and the record that it announces.
    bool typeRead = false;
    DataRecordHeader header;
    size_t headerBytes = 0;
    UInt64Pair remaining = {};

    int outcome = VRN_RC_MORE;  ///< anything else is given once all bytes have been delivered
};

/// A restore or retrieve, from vrnBeginGetData to vrnEndGetData.
struct GetWork {
    bool streamOpen = true;  ///< the server's EndTxn has not been read
    bool mountWait = false;
    uint8_t* expandBuffer = nullptr;
    ObjectProgress object;
};

/// Forgets the last object and skips to the beginning of this one. VRN_RC_FINISHED when the stream
/// ends first.
int SearchObj(Session& session, GetWork& work, UInt64Pair id);

/// Fills `buffer`: VRN_RC_MORE when it is full, VRN_RC_FINISHED when the object has ended.
int RestoreObj(Session& session, GetWork& work, ApiBuffer& buffer);

/// Drops the rest of the stream, if there is any.
int drainStream(Session& session, GetWork& work);

void releaseGetWork(GetWork*& work);
