// The one transaction of the process, and the object that it has in hand.
#pragma once

#include "api/anchor.h"
#include "api/object_format.h"
#include "session/object_verbs.h"

enum class TxnKind : uint32_t { backupFile = 1, backupDirectory = 2, archive = 6 };

/// The object in hand. It lies in the transaction's pool, as do its texts.
struct TBTxn {
    TxnKind type;
    uint32_t fsId;
    const char* fileSpace;
    const char* highLevel;
    const char* lowLevel;
    ObjectType objectType;
    ApiObjAttributes attributes;
    uint32_t bytesTaken;  ///< by the last data call
    Compression compression;
    MountWait mountWait;
    const char* description;  ///< of an archive
};

inline constexpr int kNoPool = -1;

inline Session* sessP = nullptr;
inline int txnMemPool = kNoPool;
inline TBTxn* apiTxnList = nullptr;
inline uint32_t txnListCount = 0;

/// Where the first object with a size went. All others with a size must go there too.
inline const char* txnLastDest = nullptr;

/// Why an object's data could not be sent, or 0. The server holds a part of that object, so the
/// transaction can only abort.
inline int txnFailure = 0;

int apiInit(Session& session);

/// Frees what the transaction holds; does nothing when there is none.
int apiEnd();

inline void incrTxnListCount() { ++txnListCount; }
