// The interface of the remote request driver: the request block, the control blocks that a
// connection hangs on, the driver's entry, and the calls that the driver makes back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/endian.h"
#include "common/text.h"
#include "vek/comm.h"
#include "vek/memory.h"
#include "vek/node_entry.h"
#include "vek/sqlca.h"
#include "vek/sqlda.h"

/// The driver's status word: the bits of every step of a request, OR-ed together.
using sqlcp_retflags = uint16_t;

namespace retflag {

inline constexpr sqlcp_retflags kInterruptState1 = 0x0001;  ///< the state suppressed the interrupt
inline constexpr sqlcp_retflags kInterruptState2 = 0x0002;
inline constexpr sqlcp_retflags kUnblocked = 0x0020;  ///< the cursor got no control block
inline constexpr sqlcp_retflags kSqlcaSet = 0x0040;   ///< the driver wrote the SQLCA's outcome
inline constexpr sqlcp_retflags kEnded = 0x0100;      ///< no further step of the request is run
inline constexpr sqlcp_retflags kNotSent = 0x1000;    ///< the cursor was open already
inline constexpr sqlcp_retflags kHardFailure = kEnded | kSqlcaSet;

}  // namespace retflag

namespace sqlcode {

inline constexpr int32_t kReplyPending = 16;  ///< repeat the request to collect its reply
inline constexpr int32_t kNoConnection = -900;
inline constexpr int32_t kHeapFull = -973;
inline constexpr int32_t kNoRequestMemory = -1219;
inline constexpr int32_t kDriverMissing = -10013;
/// The I/O block size cannot carry the start-up request in one block.
inline constexpr int32_t kBlockTooSmall = -10014;

}  // namespace sqlcode

namespace requestClass {

inline constexpr uint16_t kConnection = 1;
inline constexpr uint16_t kStatement = 2;

}  // namespace requestClass

/// The request types of the connection class.
namespace connectionRequest {

inline constexpr uint16_t kTerminate = 1;
inline constexpr uint16_t kInterrupt = 2;
inline constexpr uint16_t kStart = 3;
inline constexpr uint16_t kRequest = 4;
inline constexpr uint16_t kReset = 5;
inline constexpr uint16_t kDisconnect = 9;

}  // namespace connectionRequest

/// The request types of the statement class that the driver treats in a way of their own.
namespace statementRequest {

inline constexpr uint16_t kInputWithoutData = 3;
inline constexpr uint16_t kOpen = 5;
inline constexpr uint16_t kFetch = 6;
inline constexpr uint16_t kClose = 7;
inline constexpr uint16_t kDescribe = 9;
/// These two may be split into a send and a receive, see RequestOptions.
inline constexpr uint16_t kSplittable1 = 11;
inline constexpr uint16_t kSplittable2 = 12;
inline constexpr uint16_t kInputNames = 13;
inline constexpr uint16_t kDescribeSecondForm = 15;
inline constexpr uint16_t kCompound = 24;
inline constexpr uint16_t kCompoundResults = 25;
inline constexpr uint16_t kCompoundSecondForm = 33;

}  // namespace statementRequest

namespace requestCode {

inline constexpr uint16_t kDerivedClose = 9;
inline constexpr uint16_t kStartup = 11;

}  // namespace requestCode

/// The descriptors of a request block. Those from kFirstParameter on are sent as they stand.
namespace area {

inline constexpr size_t kSqlca = 0;
inline constexpr size_t kInput = 1;   ///< an sqlda
inline constexpr size_t kOutput = 2;  ///< an sqlda; the driver sets the length
inline constexpr size_t kFirstParameter = 3;
inline constexpr size_t kOptions = 3;  ///< RequestOptions
inline constexpr size_t kUserId = 4;   ///< start: a terminated text
/// These three identify a cursor. The section is a be16.
inline constexpr size_t kFirstName = 6;
inline constexpr size_t kSection = 7;
inline constexpr size_t kSecondName = 8;
inline constexpr size_t kCursorExtra = 9;   ///< goes with the identity, but is no part of it
inline constexpr size_t kPassword = 10;     ///< start: a text up to a blank or a terminator
inline constexpr size_t kCompound = 10;     ///< an sqlcmpnd; the length is that of its image
inline constexpr size_t kColumnNames = 11;  ///< pointers to texts; the length is their number
inline constexpr size_t kClientWord = 13;   ///< start: set by the driver
inline constexpr size_t kStartup = 15;      ///< start: a StartupArea
inline constexpr size_t kCount = 21;

}  // namespace area

namespace areaKind {

inline constexpr uint32_t kBytes = 1;
inline constexpr uint32_t kSqlda = 5;
inline constexpr uint32_t kSqlca = 9;

}  // namespace areaKind

struct RequestOptions {
    /// The modes of a splittable request.
    static constexpr uint8_t kSendOnly = 1;
    static constexpr uint8_t kReceiveOnly = 2;

    uint8_t unused[3];
    /// An OPEN is given with a length that leaves this byte out. The driver adds it: 1 when it
    /// can take the rows in blocks.
    uint8_t mode;
};

struct StartupArea {
    uint8_t unused[2];
    be16 queryHeapPages;                        ///< set by the driver
    char applicationId[kMaxApplicationId + 1];  ///< from the server
};

inline constexpr std::string_view kRequestEyeCatcher = "SQLJRA  ";
inline constexpr uint32_t kRequestImageSize = 272;
inline constexpr uint16_t kRequestVersion = 0x0101;
inline constexpr size_t kCompoundImageSize = 152;
inline constexpr size_t kCompoundResultSize = 208;

#pragma pack(push, 1)

struct AreaDescriptor {
    be32 length;
    be32 kind;
    void* data;
};

struct sqljra {
    char eyeCatcher[8];
    be32 length;
    be16 version;
    be16 requestClass;
    be16 type;
    be16 code;
    AreaDescriptor areas[area::kCount];
};
static_assert(!kReferenceAbi || sizeof(sqljra) == kRequestImageSize);

struct SubStatement {
    be32 tag;  ///< for the server
    sqlda* input;
    sqlda* output;
};

struct sqlcmpnd {
    be32 count;
    be32 unused4;
    SubStatement statements[11];
    be32 resultCount;  ///< out: the records in `results`, one for each sub-statement at most
    uint8_t* results;
    be32 resultWord;  ///< from the server
};
static_assert(!kReferenceAbi || sizeof(sqlcmpnd) == kCompoundImageSize);

struct sqlcacb;
struct sqlcp_ccb;

/// The environment of an application.
struct sqleacb {
    uint8_t unused0[21];
    uint8_t connectionState;  ///< a start sets it to 1
    uint8_t secondState;      ///< a start sets it to 0
    uint8_t unused23[37];
    sqlcacb* connection;
    uint8_t unused64[12];
    be32 clientWord;  ///< sent at the start as hexadecimal text
    uint8_t unused80[30];
    sbe16 codePage;
};
static_assert(!kReferenceAbi || (offsetof(sqleacb, connection) == 60 &&
                                 offsetof(sqleacb, clientWord) == 76 && sizeof(sqleacb) == 112));

/// The control block of an application.
struct sqlj_acb {
    uint8_t unused0[72];
    be32 started;
    uint8_t unused76[10];
    uint8_t serverWord[2];  ///< from the start-up reply
    uint8_t unused88[48];
    sqleacb* environment;
    uint8_t unused140[92];
    sqlo_pool pool;  ///< for the memory of requests and cursors
};
static_assert(!kReferenceAbi ||
              (offsetof(sqlj_acb, environment) == 136 && offsetof(sqlj_acb, pool) == 232));

/// One connection. A start makes it. Once the connection has ended, the library destroys `pool`
/// and releases the block.
struct sqlcacb {
    static constexpr uint16_t kBlockingReceive = 1;
    /// A server up to this level takes neither a terminate request nor an interrupt.
    static constexpr uint16_t kBaseLevel = 256;

    be16 receiveMode;  ///< any but kBlockingReceive looks for an interrupt between receives
    uint8_t unused2[2];
    sqlo_pool pool;
    sqlo_pool callerPool;
    be16 blockSize;
    uint8_t unused14[2];
    uint8_t* ioBuffer;
    uint8_t unused20[4];
    sqlcp_ccb* cursors;
    uint8_t unused28[4];
    uint8_t started;
    uint8_t unused33;
    be16 byteOrder;
    sqlcc_comhandle* handle;  ///< null once the communication has ended
    be16 interruptState;      ///< 1 and 2 suppress interrupts
    uint8_t serverData[10];
    uint8_t unused52[8];
    uint8_t correlator[4];  ///< names this connection in an interrupt
    sqleacb* environment;
    sqlj_acb* application;
    be16 serverLevel;
    uint8_t unused74[214];
};
static_assert(!kReferenceAbi || (offsetof(sqlcacb, handle) == 36 &&
                                 offsetof(sqlcacb, correlator) == 60 && sizeof(sqlcacb) == 288));

/// The library's configuration.
struct sqlekrcb {
    uint8_t unused0[48];
    uint8_t commArea[36];
    be16 blockSize;
    uint8_t unused86[8];
    be16 queryHeapPages;
};
static_assert(offsetof(sqlekrcb, blockSize) == 84 && offsetof(sqlekrcb, queryHeapPages) == 94);

struct ProductData {
    uint8_t unused0[216];
    char signature[8];
};

struct SqlStaticData {
    uint8_t unused0[4];
    const ProductData* product;
};

/// How sqlrxext treats text.
struct SQLRXNLS {
    uint8_t unused0[4];
    be32 codePage;
    uint8_t unused8[56];
    be32 options;
    uint8_t unused68[92];
    be16 doubleByteBlank;
    uint8_t unused162[8];
    char zeroDigit;
};
static_assert(offsetof(SQLRXNLS, doubleByteBlank) == 160 && offsetof(SQLRXNLS, zeroDigit) == 170);

#pragma pack(pop)

/// A request block whose only area is the SQLCA.
inline sqljra makeRequest(uint16_t requestClass, uint16_t type, sqlca* ca) {
    sqljra request{.length = kRequestImageSize,
                   .version = kRequestVersion,
                   .requestClass = requestClass,
                   .type = type};
    padText(request.eyeCatcher, kRequestEyeCatcher);
    request.areas[area::kSqlca] = {sizeof(sqlca), areaKind::kSqlca, ca};
    return request;
}

/// Results of sqlcpbrv_order.
inline constexpr uint16_t kHighByteFirst = 1;
inline constexpr uint16_t kLowByteFirst = 2;

extern "C" {

/// The driver's entry, which the library finds in libvjra.so. A request whose SQLCA holds an error
/// already is not sent.
sqlcp_retflags sqlc_ar0(sqlj_acb* application, sqljra* request);

extern SqlStaticData stSqlStaticData;

/// Where the library keeps the address of its configuration.
sqlekrcb** _sqlz_krcbp();

/// Finds the node of the database that a start is for. A failure is in the request's SQLCA.
sqlcp_retflags sqlerqsu(sqlj_acb* application, sqljra* request, const sqlenecb** node, int mode);

/// Gives 0 when there is a request to interrupt.
sqlcp_retflags sqlerqin(sqlj_acb* application);

/// The low byte is not 0 while an interrupt is pending.
int sqleqfrc();

/// How this host stores integers.
uint16_t sqlcpbrv_order();

/// Converts a value into the type of `to`. Whatever is lost on the way is reported in `ca`.
void sqlrxext(const SQLRXNLS* context, const sqlvar* from, const sqlvar* to, void* reserved1,
              sqlca* ca, void* reserved2);

}  // extern "C"
