// The generic communication layer. sqlccinit makes a handle and lets the protocol's driver fill
// its operation table; every other call puts its arguments into the handle and goes through that
// table. All of them give a commRc value and may describe a failure in the condition record.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/endian.h"
#include "vek/node_entry.h"

namespace commRc {
constexpr int16_t kOk = 0;
constexpr int16_t kNothingYet = 16;  ///< a receive-immediate found nothing
constexpr int16_t kFreeFailed = 51;
constexpr int16_t kBadSecurityData = 52;
constexpr int16_t kNoDestination = 53;
constexpr int16_t kCallFailed = 54;  ///< the condition record names the call and its code
constexpr int16_t kBadDisconnectType = 56;
constexpr int16_t kWrongState = 57;
constexpr int16_t kBadSendType = 58;
constexpr int16_t kPartnerError = 59;
constexpr int16_t kNoMemory = 60;
constexpr int16_t kSendTooLong = 68;
constexpr int16_t kInterrupted = 72;
constexpr int16_t kBadReceiveType = 73;
constexpr int16_t kRecordTooLong = 74;
constexpr int16_t kServiceFailed = 81;  ///< a memory or signal service, other than for memory
constexpr int16_t kNoDriver = 91;       ///< the handle's driverName could not be loaded
constexpr int16_t kUserIdTooLong = 92;
constexpr int16_t kPasswordTooLong = 93;
constexpr int16_t kBadApplicationId = 94;
constexpr int16_t kUnknownDestination = 99;
constexpr int16_t kTryAgain = 124;
constexpr int16_t kSecurityRejected = 146;
}  // namespace commRc

/// The most that one send, one receive or one buffer holds.
constexpr uint32_t kMaxTransfer = 0x7FFF;

/// The most characters in an application id.
constexpr size_t kMaxApplicationId = 32;

enum class sqlcc_disc_type : char { normal = 'e', abend = 'f' };
enum class sqlcc_send_type : char { data = 'y', error = 'z' };
enum class sqlcc_recv_type : uint8_t { record = 0x8D, buffer = 0x8E };

/// Whose turn it is in a half-duplex conversation.
enum class cstate : uint32_t { send = 0, receive = 1, confirmDeallocate = 3, confirm = 5 };

/// The kind of server that an interrupt goes to; each has its own operation.
enum class ServerKind : uint16_t { version2 = 1, miraVersion1 = 2, pineVersion1 = 3 };

/// Why an operation failed.
struct sqlcc_cond {
    static constexpr uint16_t kPartnerProgram = 4;
    static constexpr uint16_t kCommunication = 8;

    be16 category;
    be16 tokenCount;
    char tokens[7][24];  ///< each terminated
};
static_assert(sizeof(sqlcc_cond) == 172);

struct sqlcc_security {
    char userId[12];  ///< need not be terminated
    be32 userIdLength;
    char password[20];  ///< need not be terminated
    be32 passwordLength;
};
static_assert(sizeof(sqlcc_security) == 40);

#pragma pack(push, 1)

struct sqlcc_connect {
    const sqlenecb* node;
    const sqlcc_security* security;
};

struct sqlcc_init_struct {
    NodeProtocol protocol;
    uint8_t unused1[83];
    void* kernelArea;
    uint8_t interruptFlag;
    uint8_t unused89[27];
};
static_assert(!kReferenceAbi ||
              (sizeof(sqlcc_init_struct) == 116 && offsetof(sqlcc_init_struct, kernelArea) == 84));

struct sqlcc_comhandle;

/// An operation whose arguments are all in the handle.
using CommOperation = int16_t (*)(sqlcc_comhandle*, sqlcc_cond*);

struct sqlcc_proto_ops {
    CommOperation terminate;
    int16_t (*connect)(const sqlcc_connect*, sqlcc_comhandle*, sqlcc_cond*);
    CommOperation disconnect;
    CommOperation send;
    CommOperation prepareToReceive;
    CommOperation receive;
    CommOperation spare[2];
    CommOperation interruptMiraVersion1;
    CommOperation interruptPineVersion1;
    CommOperation interruptVersion2;
    int16_t (*getState)(sqlcc_comhandle*, cstate*, sqlcc_cond*);
    CommOperation reset;
    int16_t (*getApplicationId)(sqlcc_comhandle*, char*, sqlcc_cond*);
    int16_t (*putApplicationId)(sqlcc_comhandle*, const char*, sqlcc_cond*);
    CommOperation getBuffer;
    CommOperation freeBuffer;
};

/// One connection. The layer owns it; the four work blocks belong to the driver.
struct sqlcc_comhandle {
    sqlcc_proto_ops ops;
    uint8_t unused44[12];
    void* conversationBlock;

    sqlcc_disc_type disconnectType;
    uint8_t unused55[3];

    const void* sendData;
    uint8_t unused5c[4];
    be32 sendLength;
    be32 bytesSent;
    sqlcc_send_type sendType;
    uint8_t unused69;
    be16 sendShortTrace;  ///< not 0: trace only the start of the data
    void* sendBlock;

    uint8_t** receiveBuffer;
    uint8_t unused74[4];
    be32 receiveLength;
    be32 bytesReceived;
    sqlcc_recv_type receiveType;
    uint8_t unused81[3];
    be16 receiveShortTrace;
    uint8_t unused86[2];
    be32 receiveImmediate;  ///< not 0: do not wait for data
    void* receiveBlock;

    const void* interruptData;
    be32 interruptLength;
    uint8_t unused98[8];
    be32 interruptBytesSent;
    void* interruptBlock;

    be32 requestedSize;
    uint8_t** newBuffer;
    be32 grantedSize;
    uint8_t unusedB4[4];
    void* bufferToFree;
    uint8_t unusedBc[12];

    char driverName[256];  ///< the driver's library, terminated
    uint8_t unused1c8[524];
    be32 replyPending;  ///< the remote request driver's: 1 while a reply has yet to come
};
static_assert(!kReferenceAbi || (offsetof(sqlcc_comhandle, conversationBlock) == 0x50 &&
                                 offsetof(sqlcc_comhandle, sendLength) == 0x60 &&
                                 offsetof(sqlcc_comhandle, sendBlock) == 0x6C &&
                                 offsetof(sqlcc_comhandle, receiveType) == 0x80 &&
                                 offsetof(sqlcc_comhandle, receiveImmediate) == 0x88 &&
                                 offsetof(sqlcc_comhandle, interruptBytesSent) == 0xA0 &&
                                 offsetof(sqlcc_comhandle, bufferToFree) == 0xB8 &&
                                 offsetof(sqlcc_comhandle, driverName) == 200 &&
                                 offsetof(sqlcc_comhandle, replyPending) == 980));

#pragma pack(pop)

extern "C" {

/// Makes a handle and binds the protocol's driver; only APPC has one. After a failure nothing is
/// held: `*handle` then serves only to read driverName, and sqlccterm on it does nothing.
int16_t sqlccinit(const sqlcc_init_struct* init, sqlcc_comhandle** handle, sqlcc_cond* cond);

/// Ends the driver's work and releases the handle, whatever the result.
int16_t sqlccterm(sqlcc_comhandle* handle, sqlcc_cond* cond);

int16_t sqlccconnr(const sqlcc_connect* request, sqlcc_comhandle* handle, sqlcc_cond* cond);
int16_t sqlccdisc(sqlcc_comhandle* handle, sqlcc_disc_type type, sqlcc_cond* cond);
int16_t sqlccreset(sqlcc_comhandle* handle, sqlcc_cond* cond);

/// Sends logical records: each begins with its big-endian 16-bit length, which counts itself.
int16_t sqlccsend(sqlcc_comhandle* handle, const void* data, uint32_t length, uint32_t* sent,
                  sqlcc_send_type type, uint16_t shortTrace, sqlcc_cond* cond);

/// Receives into `*buffer`, which stays where it is. `reserved` is 0.
int16_t sqlccrecv(sqlcc_comhandle* handle, uint8_t** buffer, uint32_t length, uint32_t* received,
                  sqlcc_recv_type type, uint16_t shortTrace, uint16_t reserved, uint32_t immediate,
                  sqlcc_cond* cond);

/// Sends a logical record to the server beside the running request.
int16_t sqlccintrr(sqlcc_comhandle* handle, const void* message, uint32_t length, ServerKind server,
                   uint32_t* sent, sqlcc_cond* cond);

/// Tells the driver the id that the server gave the application; later conditions name its place.
int16_t sqlccputapplid(sqlcc_comhandle* handle, const char* applicationId, sqlcc_cond* cond);

/// Gets a transfer buffer of up to kMaxTransfer bytes.
int16_t sqlccgetbuffer(sqlcc_comhandle* handle, uint32_t size, uint8_t** buffer, uint32_t* granted,
                       sqlcc_cond* cond);

/// Releases a transfer buffer, or a block of any memory pool.
int16_t sqlccfreebuffer(sqlcc_comhandle* handle, void* buffer, sqlcc_cond* cond);

/// The entry of the CPI-C driver, which the layer finds in that driver's library.
int sqlcccpicinit(const sqlcc_init_struct* init, sqlcc_comhandle* handle);
}
