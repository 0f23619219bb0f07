/* vrnapi.h: back up, archive, list and restore objects on a VARN storage server.
 * C99 and C++. Link with -lvrnapi.
 *
 * Conventions
 *
 * - A process has one session at a time, named by the handle that vrnInit gives out. Calls must
 *   not overlap: the library takes no locks.
 * - Every call but vrnQueryApiVersion returns VRN_RC_OK or another VRN_RC_ code, which vrnRCMsg
 *   turns into a text. The three calls that deliver something (vrnGetObj, vrnGetData and
 *   vrnGetNextQObj) succeed with VRN_RC_MORE or VRN_RC_FINISHED instead.
 * - Set the `version` of every record that has one to VRN_RECORD_VERSION, also of those that the
 *   library fills. Texts end with a NUL inside their field.
 * - The library keeps no pointer that it is given beyond the call. A pointer may be NULL only
 *   where that is said; otherwise NULL gives VRN_RC_BAD_ARGUMENT or a code of its own.
 * - The calls that begin a transaction, a request or a query, and the file-space calls, sign on
 *   again when the server no longer answers. A sign-on that fails gives its code and leaves the
 *   session closed until the next of those calls tries again. A connection that fails at any other
 *   time closes the session: until vrnTerminate, or a vrnChangePW of the superuser's that signs on
 *   afresh, those calls give VRN_RC_UNEXPECTED, and the calls in a transaction, a request or a
 *   query that would still exchange verbs with the server give the lost connection again.
 * - When vrnEndTxn, vrnRegisterFS, vrnUpdateFS, vrnDeleteFS or vrnChangePW fails with a lost
 *   connection (below 0), VRN_RC_PROTOCOL_ERROR or VRN_RC_AGENT_ENDED, the server may have made
 *   the change all the same: its answer was lost, came behind verbs out of place, or went with the
 *   trusted agent. Only the server can say which: a query, or a sign-on with the new password.
 * - Nothing is written to the terminal. Failures are explained in the error log, vrierror.log.
 * - The environment says where the files are: VRNI_DIR is the directory of vrn.sys and of the
 *   message texts (default /usr/varn), VRNI_CONFIG the user's options file, and VRNI_LOG the
 *   directory of the error log.
 *
 * Call order ([x] is optional, {x} repeats; a call out of order gives VRN_RC_OUT_OF_ORDER and
 * changes nothing)
 *
 *   session    vrnInit {store | restore | query | vrnBindMC | vrnRegisterFS | vrnUpdateFS |
 *                       vrnDeleteFS | vrnChangePW} vrnTerminate
 *   store      vrnBeginTxn {object | vrnDeleteObj} vrnEndTxn
 *   object     vrnBindMC vrnSendObj {vrnSendData} vrnEndSendObj
 *   restore    vrnBeginGetData {vrnGetObj {vrnGetData} vrnEndGetObj} vrnEndGetData
 *   query      vrnBeginQuery {vrnGetNextQObj} vrnEndQuery
 *
 * vrnEndTxn and vrnEndGetData may also come in the middle of an object. vrnTerminate,
 * vrnQuerySessInfo, vrnQueryApiVersion and vrnRCMsg may come at any time.
 */
#ifndef VRNAPI_H
#define VRNAPI_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Limits and common records ---------------------------------------------------------------*/

#define VRN_API_VERSION 2
#define VRN_API_RELEASE 1
#define VRN_API_LEVEL 1

#define VRN_RECORD_VERSION 1

/* The most characters of a text, without its terminator. */
#define VRN_MAX_FILE_SPACE 1024
#define VRN_MAX_HIGH_LEVEL 1024
#define VRN_MAX_LOW_LEVEL 256
#define VRN_MAX_FS_TYPE 32
#define VRN_MAX_NODE 64
#define VRN_MAX_OWNER 64
#define VRN_MAX_PASSWORD 64
#define VRN_MAX_POLICY_NAME 30 /* of a domain, policy set, class, copy group or destination */
#define VRN_MAX_DESCRIPTION 255

/* The most bytes that an application can keep with an object and with a file space. */
#define VRN_MAX_OBJECT_INFO 255
#define VRN_MAX_FS_INFO 500

/** An unsigned 64-bit number: a size, an offset or an object's id. */
typedef struct UInt64Pair {
    uint32_t high;
    uint32_t low;
} UInt64Pair;

#define VRN_YEAR_EARLIEST 0   /* a date before all others */
#define VRN_YEAR_LATEST 65535 /* a date after all others */

typedef struct ApiDate {
    uint16_t year;
    uint8_t month; /* 1 to 12 */
    uint8_t day;   /* 1 to 31 */
    uint8_t hour;
    uint8_t minute;
    uint8_t second;
    uint8_t unused;
} ApiDate;

#define VRN_OBJECT_FILE 1
#define VRN_OBJECT_DIRECTORY 2

/** The name of an object. /home/ann/mail/inbox in the file space "/home" has the high-level name
 *  "/ann/mail" and the low-level name "/inbox". In a query the two may hold the wildcards * and ?.
 */
typedef struct ApiObjName {
    char fileSpace[VRN_MAX_FILE_SPACE + 1]; /* begins with "/" */
    char highLevel[VRN_MAX_HIGH_LEVEL + 1]; /* empty, or begins with "/" or a wildcard */
    char lowLevel[VRN_MAX_LOW_LEVEL + 1];   /* begins with "/" */
    uint8_t type;                           /* VRN_OBJECT_ */
} ApiObjName;

/** Memory of the application that the library reads or fills. */
typedef struct ApiBuffer {
    uint16_t version;
    uint32_t length; /* bytes at `data` */
    uint32_t used;   /* set by the library: how many of them it took or filled */
    void* data;
} ApiBuffer;

/* ---- The session -----------------------------------------------------------------------------*/

typedef struct ApiVersion {
    uint16_t version;
    uint16_t release;
    uint16_t level;
} ApiVersion;

/** Reports the version of the library. */
void vrnQueryApiVersion(ApiVersion* version);

/** Reads the options, signs on, and loads the node's file spaces and management classes.
 *
 *  `version` is the version that the application was built for. Each text may be NULL or empty:
 *    node          replaces the NODENAME option
 *    owner         limits the session to the objects of this owner
 *    password      the node's password
 *    platform      what the server is told the client is; NULL means "MORAVXT"
 *    configFile    a file of options and of INCLUDE and EXCLUDE statements
 *    optionString  options such as "-servername=main -compressalways=yes"
 *  With PASSWORDACCESS GENERATE the trusted agent signs on, and `node` and `owner` must be empty.
 *  The agent may give the session an owner.
 *
 *  VRN_RC_PASSWORD_EXPIRED leaves the handle valid for vrnChangePW and vrnTerminate. Every other
 *  failure leaves no handle. While the session lasts, SIGCHLD is unblocked; vrnTerminate blocks it
 *  again if it was blocked before vrnInit, and leaves the rest of the signal mask alone. */
int16_t vrnInit(uint32_t* handle, const ApiVersion* version, const char* node, const char* owner,
                const char* password, const char* platform, const char* configFile,
                const char* optionString);

/** Ends the session and releases the handle. An open transaction is not committed. */
int16_t vrnTerminate(uint32_t handle);

/** Changes the node's password and signs on with the new one. For the superuser only. When the
 *  server refuses the change, the session stays closed until a change succeeds. A session that
 *  was closed comes back without an owner. After a lost connection, VRN_RC_PROTOCOL_ERROR or
 *  VRN_RC_AGENT_ENDED the server may hold either password; a sign-on with the new one tells. */
int16_t vrnChangePW(uint32_t handle, const char* oldPassword, const char* newPassword);

#define VRN_COMPRESSION_ALWAYS 1
#define VRN_COMPRESSION_NEVER 2
#define VRN_COMPRESSION_CLIENT_DECIDES 3 /* by the COMPRESSION option */

typedef struct ApiSessionReport {
    uint16_t version;
    char serverAddress[66];
    uint16_t serverPort;
    ApiDate serverDate;  /* the server's clock at sign-on */
    char serverText[34]; /* how the server describes itself */
    uint16_t serverVersion;
    uint16_t serverRelease;
    uint16_t serverLevel;
    uint16_t serverSubLevel;
    char platform[17];
    char separators[2];        /* both "/" */
    uint8_t compression;       /* VRN_COMPRESSION_ */
    uint8_t serverSwitches[2]; /* two yes/no settings that the server announces; 1 is yes */
    uint8_t reserved[6];
    uint16_t maxTxnObjects; /* the most objects that one transaction takes */
    char node[VRN_MAX_NODE + 1];
    char owner[VRN_MAX_OWNER + 1];
    char configFile[1280];
    uint8_t noTrace; /* 1 when the option string held -notrace */
    char policyDomain[VRN_MAX_POLICY_NAME + 1];
    char policySet[VRN_MAX_POLICY_NAME + 1];
    ApiDate policyActivated;
    char defaultClass[VRN_MAX_POLICY_NAME + 1];
    uint16_t policyValue2070; /* items of the policy set that only the server interprets */
    uint16_t policyValue2080;
} ApiSessionReport;

/** Describes the server, the session and the policy set in force. */
int16_t vrnQuerySessInfo(uint32_t handle, ApiSessionReport* report);

#define VRN_MESSAGE_SIZE 1024

/** Writes the text for a return code into `message`, which holds VRN_MESSAGE_SIZE bytes. Needs no
 *  session and ignores `handle`. If the texts cannot be read, `message` still names the code. */
int16_t vrnRCMsg(uint32_t handle, int16_t code, char* message);

/* ---- File spaces -----------------------------------------------------------------------------*/

typedef struct ApiFsRegistration {
    uint16_t version;
    const char* name; /* begins with "/" */
    const char* type; /* any text of up to VRN_MAX_FS_TYPE characters */
    UInt64Pair occupancy;
    UInt64Pair capacity;
    uint16_t infoLength;
    char info[VRN_MAX_FS_INFO]; /* the application's own bytes */
} ApiFsRegistration;

/** Makes a file space known to the server; objects can be stored only in such a one. When the
 *  server knows it already, nothing changes and the result is VRN_RC_FS_EXISTS. After
 *  VRN_RC_PROTOCOL_ERROR the file space may be registered: the library reads the server's file
 *  spaces again, so that objects can be stored in it if it is. */
int16_t vrnRegisterFS(uint32_t handle, const ApiFsRegistration* registration);

#define VRN_UPDATE_TYPE 2
#define VRN_UPDATE_INFO 4
#define VRN_UPDATE_OCCUPANCY 32
#define VRN_UPDATE_CAPACITY 64

typedef struct ApiFsUpdate {
    uint16_t version;
    const char* type;
    UInt64Pair occupancy;
    UInt64Pair capacity;
    uint16_t infoLength;
    char info[VRN_MAX_FS_INFO];
} ApiFsUpdate;

/** Changes, one after another, the fields that the VRN_UPDATE_ bits of `fields` select. A failure
 *  leaves those before it changed and the rest not, and the one that failed may be changed: see
 *  the conventions. */
int16_t vrnUpdateFS(uint32_t handle, const char* name, const ApiFsUpdate* update, uint32_t fields);

#define VRN_REPOSITORY_ALL 1
#define VRN_REPOSITORY_ARCHIVE 10
#define VRN_REPOSITORY_BACKUP 11

/** Deletes a file space's objects from one repository, or the file space itself with all of its
 *  objects. For the superuser, and for a user whose own options give NODENAME while
 *  VIRTUALROOTUSER is on. A file space whose name is longer than VRN_MAX_FILE_SPACE characters, or
 *  holds a NUL byte, is listed by vrnBeginQuery under its first VRN_MAX_FILE_SPACE or the bytes
 *  before the NUL, and this call takes that cut name too, unless another file space has it: one
 *  whose whole name it is goes first, and where two were cut to it the result is
 *  VRN_RC_FS_NAME_AMBIGUOUS. After VRN_RC_PROTOCOL_ERROR, VRN_RC_AGENT_ENDED or a lost connection
 *  the deletion may have been made: the library reads the server's file spaces again or, where it
 *  cannot, stores no more objects in a file space that was to be deleted whole, until
 *  vrnRegisterFS finds it registered. */
int16_t vrnDeleteFS(uint32_t handle, const char* name, uint8_t repository);

/* ---- Storing and deleting objects ------------------------------------------------------------*/

/** Begins a transaction. Nothing of it is kept unless vrnEndTxn commits it. */
int16_t vrnBeginTxn(uint32_t handle);

#define VRN_VOTE_COMMIT 1
#define VRN_VOTE_ABORT 2

/** Ends the transaction. Only VRN_RC_OK means that the server has committed it; VRN_RC_ABORTED
 *  that it has not, and then `reason` is the server's reason, itself a return code. A transaction
 *  in which the sending of data has failed is aborted whatever the vote. After a lost connection,
 *  VRN_RC_PROTOCOL_ERROR or VRN_RC_AGENT_ENDED the transaction is either whole or absent, and a
 *  query tells which: an archive object that is sent again without asking may be stored twice. */
int16_t vrnEndTxn(uint32_t handle, uint8_t vote, uint16_t* reason);

/* The MOUNT_WAIT forms wait for the server to mount media whatever the TAPEPROMPT option says. */
#define VRN_SEND_BACKUP 0
#define VRN_SEND_ARCHIVE 1
#define VRN_SEND_BACKUP_MOUNT_WAIT 2
#define VRN_SEND_ARCHIVE_MOUNT_WAIT 3

typedef struct ApiMcBinding {
    uint16_t version;
    char className[34];
    uint32_t hasBackupGroup;
    uint32_t hasArchiveGroup;
    char backupGroup[VRN_MAX_POLICY_NAME + 1];
    char archiveGroup[VRN_MAX_POLICY_NAME + 1];
} ApiMcBinding;

/** Finds the management class for the object that is sent next, by the INCLUDE and EXCLUDE
 *  statements. VRN_RC_EXCLUDED says that the object is not to be backed up. */
int16_t vrnBindMC(uint32_t handle, const ApiObjName* name, uint32_t sendType,
                  ApiMcBinding* binding);

typedef struct ApiArchiveDesc {
    uint16_t version;
    const char* description; /* NULL for none */
} ApiArchiveDesc;

typedef struct ApiObjAttributes {
    uint16_t version;
    char owner[66];             /* when empty, the library puts the session's owner here */
    UInt64Pair sizeEstimate;    /* need not be exact; small objects are never compressed */
    uint32_t alreadyCompressed; /* not 0: the library does not compress the data */
    uint16_t infoLength;
    const void* info; /* the application's own bytes, which queries give back */
} ApiObjAttributes;

/** Begins the object that was bound last. `archive` is read for the archive send types only, and
 *  `data`, the first of the object's data, may be NULL. Only files can be archived. An object that
 *  was bound under another name, or for archive and now sent as a backup or the other way round,
 *  gives VRN_RC_NOT_BOUND; the transaction goes on.
 *
 *  VRN_RC_TXN_FULL: end this transaction and send the object in the next. VRN_RC_DATA_GREW, from
 *  this call or the next two: end it and send the object again as alreadyCompressed. */
int16_t vrnSendObj(uint32_t handle, uint32_t sendType, const ApiArchiveDesc* archive,
                   const ApiObjName* name, ApiObjAttributes* attributes, ApiBuffer* data);

/** Sends all of `data`, which may be NULL or empty, as the object's next bytes. */
int16_t vrnSendData(uint32_t handle, ApiBuffer* data);

/** Ends the object's data. */
int16_t vrnEndSendObj(uint32_t handle);

#define VRN_DELETE_ARCHIVE 0
#define VRN_DELETE_BACKUP 1

/** What to delete. A query's result gives the id or the copy group. */
typedef union ApiDeleteInfo {
    struct {
        uint16_t version;
        UInt64Pair id;
    } archive;
    struct {
        uint16_t version;
        const ApiObjName* name;
        uint32_t copyGroup;
    } backup;
} ApiDeleteInfo;

/** Deletes an archived object, or the active backup of a name, when the transaction commits. */
int16_t vrnDeleteObj(uint32_t handle, uint32_t deleteType, ApiDeleteInfo info);

/* ---- Queries ---------------------------------------------------------------------------------*/

/*                                      asks with           gives */
#define VRN_QUERY_ARCHIVE 0       /* ApiArchQuery        ApiArchQueryResp */
#define VRN_QUERY_BACKUP 1        /* ApiBackQuery        ApiBackQueryResp */
#define VRN_QUERY_ACTIVE_BACKUP 2 /* ApiActiveBackQuery  ApiActiveBackQueryResp */
#define VRN_QUERY_FILE_SPACE 3    /* ApiFsQuery          ApiFsQueryResp */
#define VRN_QUERY_CLASS 4         /* ApiMcQuery          ApiMcQueryResp */

/** The library clears the other fields of a from-date whose year is VRN_YEAR_EARLIEST and of a
 *  to-date whose year is VRN_YEAR_LATEST. */
typedef struct ApiArchQuery {
    uint16_t version;
    const ApiObjName* name;
    const char* owner; /* NULL or empty: the session's owner, or any if it has none */
    ApiDate storedFrom;
    ApiDate storedTo;
    ApiDate expiresFrom;
    ApiDate expiresTo;
    const char* description; /* a pattern; NULL for none */
} ApiArchQuery;

#define VRN_STATE_ACTIVE 1   /* the current backup of a name */
#define VRN_STATE_INACTIVE 2 /* one that was replaced or deleted */
#define VRN_STATE_ANY 255

typedef struct ApiBackQuery {
    uint16_t version;
    const ApiObjName* name;
    const char* owner; /* as in ApiArchQuery */
    uint8_t state;     /* VRN_STATE_ */
} ApiBackQuery;

/** Every active backup of one type in a file space. Not for a session that has an owner. */
typedef struct ApiActiveBackQuery {
    uint16_t version;
    const ApiObjName* name; /* a valid name, of which the file space and the type are used */
} ApiActiveBackQuery;

typedef struct ApiFsQuery {
    uint16_t version;
    const char* pattern;
} ApiFsQuery;

typedef struct ApiMcQuery {
    uint16_t version;
    const char* className;   /* empty for all classes */
    uint32_t withCopyGroups; /* 1 or 0 */
} ApiMcQuery;

typedef struct ApiArchQueryResp {
    uint16_t version;
    ApiObjName name;
    uint32_t copyGroup;
    char className[VRN_MAX_POLICY_NAME + 1];
    char owner[VRN_MAX_OWNER + 1];
    UInt64Pair id;
    UInt64Pair sizeEstimate;
    uint8_t mediaClass;
    ApiDate stored;
    ApiDate expires;
    char description[VRN_MAX_DESCRIPTION + 1];
    uint16_t infoLength;
    char info[VRN_MAX_OBJECT_INFO + 1];
} ApiArchQueryResp;

typedef struct ApiBackQueryResp {
    uint16_t version;
    ApiObjName name;
    uint32_t copyGroup;
    char className[VRN_MAX_POLICY_NAME + 1];
    char owner[VRN_MAX_OWNER + 1];
    UInt64Pair id;
    UInt64Pair sizeEstimate;
    uint8_t mediaClass;
    uint8_t state; /* VRN_STATE_ACTIVE or VRN_STATE_INACTIVE */
    ApiDate stored;
    ApiDate expires;
    uint16_t infoLength;
    char info[VRN_MAX_OBJECT_INFO + 1];
} ApiBackQueryResp;

typedef struct ApiActiveBackQueryResp {
    uint16_t version;
    ApiObjName name;
    uint32_t copyGroup;
    char className[VRN_MAX_POLICY_NAME + 1];
    char owner[VRN_MAX_OWNER + 1];
    ApiDate stored;
    uint16_t infoLength;
    char info[VRN_MAX_OBJECT_INFO + 1];
} ApiActiveBackQueryResp;

/** A longer name or type that another client registered is cut to fit, and a name also at a NUL
 *  byte inside it. Only vrnDeleteFS takes a file space by its cut name; the other calls know no
 *  such file space, and a registration of the cut name makes a file space of its own. */
typedef struct ApiFsQueryResp {
    uint16_t version;
    char name[VRN_MAX_FILE_SPACE + 1];
    char type[VRN_MAX_FS_TYPE + 1];
    UInt64Pair occupancy;
    UInt64Pair capacity;
    uint16_t infoLength;
    char info[VRN_MAX_FS_INFO];
} ApiFsQueryResp;

#define VRN_SERIALIZATION_STATIC 1
#define VRN_SERIALIZATION_SHARED_STATIC 2
#define VRN_SERIALIZATION_SHARED_DYNAMIC 3 /* any other value: dynamic */
#define VRN_MODE_MODIFIED 1                /* any other value: absolute */

/** The numbered values of a copy group are items of the policy set that only the server
 *  interprets. A group that the class lacks is all zero. */
typedef struct ApiArchiveGroup {
    char name[32];
    uint16_t value4030;
    uint16_t value4080;
    uint8_t serialization;
    uint8_t mode;
    char destination[32];
} ApiArchiveGroup;

typedef struct ApiBackupGroup {
    char name[32];
    uint16_t value4030;
    uint16_t value4040;
    uint16_t value4050;
    uint16_t value4060;
    uint16_t value4070;
    uint8_t serialization;
    uint8_t mode;
    char destination[32];
} ApiBackupGroup;

/** Without copy groups only the first VRN_CLASS_SUMMARY_SIZE bytes are needed and filled. */
typedef struct ApiMcQueryResp {
    uint16_t version;
    char name[VRN_MAX_POLICY_NAME + 1];
    char description[257];
    ApiArchiveGroup archive;
    ApiBackupGroup backup;
} ApiMcQueryResp;

#define VRN_CLASS_SUMMARY_SIZE 290

/** Begins a query. `query` points to the record that goes with the VRN_QUERY_ type. */
int16_t vrnBeginQuery(uint32_t handle, uint32_t queryType, void* query);

/** Fills the record at `result->data` and returns VRN_RC_MORE, or returns VRN_RC_FINISHED when
 *  there are no more. The server may answer a query that nothing matches with VRN_RC_NONE_FOUND. */
int16_t vrnGetNextQObj(uint32_t handle, ApiBuffer* result);

/** Ends the query. If results were left unread, the next request has to sign on again. */
int16_t vrnEndQuery(uint32_t handle);

/* ---- Restoring and retrieving ----------------------------------------------------------------*/

/** A stretch of an object that was stored without compression. All zero means the whole object. */
typedef struct ApiRange {
    uint32_t unused;
    UInt64Pair offset;
    UInt64Pair length;
} ApiRange;

#define VRN_GET_LIST_WITH_RANGES 3

typedef struct ApiGetList {
    uint16_t version; /* VRN_RECORD_VERSION, 2 (the same) or VRN_GET_LIST_WITH_RANGES */
    uint32_t count;
    const UInt64Pair* ids;
    const ApiRange* ranges; /* one for each id, or NULL; read only with VRN_GET_LIST_WITH_RANGES */
} ApiGetList;

/** Asks the server for backups or, when `archive` is not 0, for archived objects. */
int16_t vrnBeginGetData(uint32_t handle, uint32_t waitForMount, uint32_t archive,
                        const ApiGetList* list);

/** Skips forward to an object of the list and delivers its first bytes; `data` may be NULL.
 *  VRN_RC_MORE: call vrnGetData. VRN_RC_FINISHED: these were its last bytes.
 *
 *  When the server has no more objects to send, the result is also VRN_RC_FINISHED, with no bytes,
 *  but no object has begun and vrnEndGetObj refuses. That tells a missing object from an empty one.
 */
int16_t vrnGetObj(uint32_t handle, const UInt64Pair* id, ApiBuffer* data);

/** Delivers the object's next bytes: a full buffer with VRN_RC_MORE, the rest with
 *  VRN_RC_FINISHED. After any other result the object is not whole, whatever later calls say.
 *  A server's stream that ends inside the object gives VRN_RC_PROTOCOL_ERROR when the server
 *  commits or aborts for reason 5, and the server's reason when it aborts for another.
 *  The library does not know an object's size; only a count shows that the server closed it early.
 */
int16_t vrnGetData(uint32_t handle, ApiBuffer* data);

/** Leaves the object, also in the middle: the next vrnGetObj skips the rest of it. */
int16_t vrnEndGetObj(uint32_t handle);

/** Ends the request and drops what the server still sends for it. */
int16_t vrnEndGetData(uint32_t handle);

/* ---- Return codes ----------------------------------------------------------------------------*/

#define VRN_RC_OK 0
#define VRN_RC_FINISHED 121 /* no failure: there is no more */
#define VRN_RC_MORE 2200    /* no failure: there may be more */

/* The connection */
#define VRN_RC_CONNECTION_FAILED (-50)
#define VRN_RC_UNKNOWN_HOST (-53)

/* The server's reasons for ending a transaction or an object */
#define VRN_RC_FIRST_SERVER_REASON 1
#define VRN_RC_NONE_FOUND 2
#define VRN_RC_CLIENT_VOTED_ABORT 3
#define VRN_RC_DATA_ENDED 5 /* a retrieval reports it as VRN_RC_FINISHED */
#define VRN_RC_MOUNT_NEEDED 9
#define VRN_RC_LAST_SERVER_REASON 29

/* The server's reasons for refusing a sign-on, plus 50 */
#define VRN_RC_FIRST_SIGN_ON_REFUSAL 51
#define VRN_RC_PASSWORD_EXPIRED 52
#define VRN_RC_LAST_SIGN_ON_REFUSAL 66

/* The library's services and the session */
#define VRN_RC_NO_PASSWORD_SUPPLIED 101
#define VRN_RC_NO_MEMORY 102
#define VRN_RC_NO_SUCH_FILE 104
#define VRN_RC_NO_ACCESS 106
#define VRN_RC_FILE_ALREADY_THERE 108
#define VRN_RC_BAD_ARGUMENT 109
#define VRN_RC_NO_SPACE 111
#define VRN_RC_BAD_PASSWORD_LENGTH 113
#define VRN_RC_BAD_COMPRESSED_DATA 114
#define VRN_RC_INTERNAL_FAULT 115
#define VRN_RC_UNKNOWN_INFO_FORMAT 122
#define VRN_RC_FS_NOT_IN_TABLE 124
#define VRN_RC_PLAIN_DATA 129 /* data that is marked as compressed is not */
#define VRN_RC_CODES_TOO_WIDE 130
#define VRN_RC_UNEXPECTED 131 /* also: the session is closed */
#define VRN_RC_PROTOCOL_ERROR 136
#define VRN_RC_AUTHENTICATION_REFUSED 137
#define VRN_RC_AGENT_NOT_PRIVILEGED 138
#define VRN_RC_DOTS_NEED_SLASH_AFTER 148
#define VRN_RC_DOTS_NEED_SLASH_BEFORE 149
#define VRN_RC_UNKNOWN_DATA_TYPE 150
#define VRN_RC_CANNOT_COMPRESS 154
#define VRN_RC_DATA_GREW 155
#define VRN_RC_NO_SUCH_METHOD 156
#define VRN_RC_WILL_ABORT 157
#define VRN_RC_AGENT_MISSING 160
#define VRN_RC_AGENT_NOT_RUNNABLE 161
#define VRN_RC_IO_ERROR 164
#define VRN_RC_FILE_TOO_LARGE 166
#define VRN_RC_BAD_QUOTE 177
#define VRN_RC_NO_MOUNT_TABLE 179
#define VRN_RC_TWO_BACKUP_GROUPS 181
#define VRN_RC_TWO_ARCHIVE_GROUPS 182
#define VRN_RC_NO_DEFAULT_CLASS 183
#define VRN_RC_EXCLUDED 185
#define VRN_RC_UNKNOWN_ARCHIVE_CLASS 187
#define VRN_RC_NO_POLICY_ON_SERVER 188
#define VRN_RC_UNKNOWN_DIRECTORY_CLASS 189
#define VRN_RC_DIRECTORY_CLASS_UNFIT 190 /* it has no backup copy group */

/* The trusted agent */
#define VRN_RC_AGENT_NO_SEGMENT 291
#define VRN_RC_AGENT_NO_PROCESS 292
#define VRN_RC_AGENT_ENDED 294
#define VRN_RC_AGENT_NO_SEMAPHORES 297
#define VRN_RC_AGENT_SEMAPHORES_UNSET 298

/* The message texts and the error log */
#define VRN_RC_MESSAGES_MISSING 610
#define VRN_RC_MESSAGES_UNREADABLE 611
#define VRN_RC_MESSAGES_INVALID 612
#define VRN_RC_MESSAGES_BAD_DATE_FORMAT 613
#define VRN_RC_MESSAGES_BAD_TIME_FORMAT 614
#define VRN_RC_MESSAGES_BAD_NUMBER_FORMAT 615
#define VRN_RC_LOG_UNOPENED 620
#define VRN_RC_LOG_UNWRITTEN 621
#define VRN_RC_LOG_UNNAMED 622

/* The calls' arguments, order and options */
#define VRN_RC_NO_NAME 2000
#define VRN_RC_NO_BUFFER 2001
#define VRN_RC_NO_MESSAGE_BUFFER 2002
#define VRN_RC_NO_ATTRIBUTES 2004
#define VRN_RC_NO_SESSION 2006
#define VRN_RC_NO_POLICY 2007
#define VRN_RC_EMPTY_BUFFER 2008
#define VRN_RC_NO_BUFFER_ADDRESS 2009
#define VRN_RC_BAD_OBJECT_TYPE 2010
#define VRN_RC_BAD_OPTION_VALUE 2013
#define VRN_RC_UNKNOWN_HANDLE 2014
#define VRN_RC_BAD_REPOSITORY 2015
#define VRN_RC_BAD_FS_NAME 2016
#define VRN_RC_BAD_PATH 2017
#define VRN_RC_BAD_LOW_LEVEL 2018
#define VRN_RC_WRONG_OWNER 2019
#define VRN_RC_BAD_BIND_TYPE 2020
#define VRN_RC_BAD_SEND_TYPE 2022
#define VRN_RC_BAD_DELETE_TYPE 2023
#define VRN_RC_BAD_OBJECT_STATE 2024
#define VRN_RC_UNKNOWN_CLASS 2025
#define VRN_RC_EMPTY_FS_NAME 2027
#define VRN_RC_BAD_HIGH_LEVEL 2028
#define VRN_RC_NO_NEW_PASSWORD 2030
#define VRN_RC_NO_OLD_PASSWORD 2031
#define VRN_RC_OWNER_WITH_AGENT 2032
#define VRN_RC_NODE_WITH_AGENT 2033
#define VRN_RC_OUT_OF_ORDER 2041
#define VRN_RC_WILDCARD_IN_NAME 2050
#define VRN_RC_FS_UNKNOWN 2060
#define VRN_RC_FS_UNREGISTERED 2061
#define VRN_RC_FS_EXISTS 2062
#define VRN_RC_EMPTY_GET_LIST 2063
#define VRN_RC_BAD_RECORD_VERSION 2065
#define VRN_RC_FS_NAME_AMBIGUOUS 2066 /* a cut name that more than one file space has */
#define VRN_RC_TXN_FULL 2070 /* or the object goes to another destination than those before it */
#define VRN_RC_NOT_INCLUDED 2080
#define VRN_RC_NO_BACKUP_GROUP 2081
#define VRN_RC_NO_ARCHIVE_GROUP 2082
#define VRN_RC_BAD_QUERY_TYPE 2090
#define VRN_RC_LONG_DESCRIPTION 2100
#define VRN_RC_LONG_OBJECT_INFO 2101
#define VRN_RC_LONG_HIGH_LEVEL 2102
#define VRN_RC_LONG_PASSWORD 2103
#define VRN_RC_LONG_FS_NAME 2104
#define VRN_RC_LONG_LOW_LEVEL 2105
#define VRN_RC_LONG_FS_INFO 2106
#define VRN_RC_SHORT_BUFFER 2210
#define VRN_RC_NO_USER_OPTIONS 2220
#define VRN_RC_UNKNOWN_KEYWORD 2221
#define VRN_RC_LONG_PATTERN 2222
#define VRN_RC_UNFINISHED_PATTERN 2223
#define VRN_RC_NO_SERVER_STANZA 2225
#define VRN_RC_NO_SERVER_ADDRESS 2226
#define VRN_RC_REDUNDANT_NODE_NAME 2227
#define VRN_RC_NO_CONFIG_FILE 2228
#define VRN_RC_NO_PATTERN_FILE 2229
#define VRN_RC_NO_SYSTEM_OPTIONS 2230
#define VRN_RC_NO_RANGES 2231
#define VRN_RC_NOT_PERMITTED 2300
#define VRN_RC_NOT_BOUND 2301
#define VRN_RC_ABORTED 2302

#ifdef __cplusplus
}
#endif

#endif /* VRNAPI_H */
