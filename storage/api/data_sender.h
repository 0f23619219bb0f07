// The data of the transaction's object in hand, on its way into Data verbs.
#pragma once

#include "api/object_format.h"
#include "vrnapi.h"

/// The server is first asked whether it still takes the data once more than this has gone.
inline constexpr uint32_t kFirstConfirm = 20480;

/// The object being sent. It lasts from vrnSendObj to vrnEndSendObj or vrnEndTxn.
struct SendWork {
    bool headerWritten = false;  ///< the stream has begun, with its ObjDataHeader
    bool firstVerb = true;       ///< the next Data verb begins with the compression byte
    UInt64Pair bytesIn = {};     ///< put into Data verbs, or handed to the compressor
    UInt64Pair nextConfirm = {0, kFirstConfirm};

    // Compressed objects only.
    uint8_t* staging = nullptr;
    uint32_t stagingCount = 1;  ///< reads since the server last heard from us
    UInt64Pair bytesOut = {};

    uint8_t attributeBlock[kMaxAttribBlock] = {};
};

/// Sends the bytes of `data`, which may be null or empty. Once this or endObjectData has failed,
/// both give that failure until the transaction ends.
int sendDataOnly(SendWork& work, ApiBuffer* data);

/// Sends what the compressor still holds.
int endObjectData(SendWork& work);

void releaseSendWork(SendWork*& work);
