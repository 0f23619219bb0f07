// A small CPI-C: half-duplex basic conversations, without confirmation, between the processes of
// one user. Every call takes the conversation's identifier first and gives its return code last.
// The calls are not for use by several threads at once.
//
// The environment variable CPIC_DIR names the network: a directory that only its owner may enter.
// Partner LUs listen there (see partner.h), and its file "side_information" holds a line for each
// symbolic destination, '#' starting a comment:
//
//     # name   partner LU   mode     transaction program
//     DBSIDE   NETA.DBSRV   VEKMODE  VEKSERVER
//
// What is sent waits in a buffer until that is full or flushed, or the turn passes. A record sent
// just before the turn passes arrives together with CM_SEND_RECEIVED.
#pragma once

#include <cstdint>

using CM_INT32 = int32_t;

struct ConversationId {
    unsigned char bytes[8];
};

/// Return codes. All but 0, 21 to 25 and 28 also end the conversation.
enum : CM_INT32 {
    CM_OK = 0,
    CM_ALLOCATE_FAILURE_NO_RETRY = 1,  ///< nobody listens under the partner LU's name
    CM_ALLOCATE_FAILURE_RETRY = 2,     ///< the system is short of something
    CM_SECURITY_NOT_VALID = 6,
    CM_TPN_NOT_RECOGNIZED = 9,
    CM_DEALLOCATED_ABEND = 17,
    CM_DEALLOCATED_NORMAL = 18,
    CM_PARAMETER_ERROR = 19,
    CM_PROGRAM_ERROR_NO_TRUNC = 21,
    CM_PROGRAM_ERROR_PURGING = 22,
    CM_PROGRAM_ERROR_TRUNC = 23,
    CM_PROGRAM_PARAMETER_CHECK = 24,  ///< also for a characteristic that is not available
    CM_PROGRAM_STATE_CHECK = 25,
    CM_RESOURCE_FAILURE_NO_RETRY = 26,  ///< the partner vanished
    CM_UNSUCCESSFUL = 28,
};

// Characteristics. The first of each kind holds until another is set.
enum : CM_INT32 { CM_BASIC_CONVERSATION = 0 };
enum : CM_INT32 { CM_FILL_LL = 0, CM_FILL_BUFFER = 1 };
enum : CM_INT32 { CM_PREP_TO_RECEIVE_SYNC_LEVEL = 0 };
enum : CM_INT32 { CM_RECEIVE_AND_WAIT = 0, CM_RECEIVE_IMMEDIATE = 1 };
enum : CM_INT32 { CM_BUFFER_DATA = 0 };
enum : CM_INT32 { CM_NONE = 0 };
enum : CM_INT32 { CM_DEALLOCATE_SYNC_LEVEL = 0, CM_DEALLOCATE_ABEND = 3 };
enum : CM_INT32 { CM_SECURITY_NONE = 0, CM_SECURITY_SAME = 1, CM_SECURITY_PROGRAM = 2 };

// What a receive reports.
enum : CM_INT32 {
    CM_NO_DATA_RECEIVED = 0,
    CM_DATA_RECEIVED = 1,
    CM_COMPLETE_DATA_RECEIVED = 2,
    CM_INCOMPLETE_DATA_RECEIVED = 3,
};
enum : CM_INT32 {
    CM_NO_STATUS_RECEIVED = 0,
    CM_SEND_RECEIVED = 1,
    CM_CONFIRM_RECEIVED = 2,
    CM_CONFIRM_SEND_RECEIVED = 3,
    CM_CONFIRM_DEALLOC_RECEIVED = 4,
};
enum : CM_INT32 { CM_REQ_TO_SEND_NOT_RECEIVED = 0, CM_REQ_TO_SEND_RECEIVED = 1 };

// The longest names.
constexpr CM_INT32 kMaxDestinationName = 8;
constexpr CM_INT32 kMaxModeName = 8;
constexpr CM_INT32 kMaxPartnerLuName = 17;
constexpr CM_INT32 kMaxTpName = 64;
constexpr CM_INT32 kMaxSecurityText = 10;

extern "C" {

/// Starts a conversation from the side information of a terminated name. An empty name and
/// "*GLBSD**" start one without any.
void CMINIT(ConversationId* id, const char* destination, CM_INT32* rc);

// Before allocation: set the transaction program, mode, partner LU, user ID and password.
void CMSTPN(const ConversationId* id, const char* name, const CM_INT32* length, CM_INT32* rc);
void CMSMN(const ConversationId* id, const char* name, const CM_INT32* length, CM_INT32* rc);
void CMSPLN(const ConversationId* id, const char* name, const CM_INT32* length, CM_INT32* rc);
void CMSCSU(const ConversationId* id, const char* user, const CM_INT32* length, CM_INT32* rc);
void CMSCSP(const ConversationId* id, const char* password, const CM_INT32* length, CM_INT32* rc);

// Extract the mode and the partner LU, without a terminator, into room for the longest.
void CMEMN(const ConversationId* id, char* name, CM_INT32* length, CM_INT32* rc);
void CMEPLN(const ConversationId* id, char* name, CM_INT32* length, CM_INT32* rc);

// Set one characteristic.
void CMSCT(const ConversationId* id, const CM_INT32* conversationType, CM_INT32* rc);
void CMSF(const ConversationId* id, const CM_INT32* fill, CM_INT32* rc);
void CMSPTR(const ConversationId* id, const CM_INT32* prepareToReceiveType, CM_INT32* rc);
void CMSRT(const ConversationId* id, const CM_INT32* receiveType, CM_INT32* rc);
void CMSST(const ConversationId* id, const CM_INT32* sendType, CM_INT32* rc);
void CMSSL(const ConversationId* id, const CM_INT32* syncLevel, CM_INT32* rc);
void CMSDT(const ConversationId* id, const CM_INT32* deallocateType, CM_INT32* rc);
void CMSCST(const ConversationId* id, const CM_INT32* securityType, CM_INT32* rc);

/// Reaches the partner LU and takes the send right. A partner's refusal comes with a later call.
void CMALLC(const ConversationId* id, CM_INT32* rc);

/// Sends up to 32767 bytes of logical records, each of which begins with its big-endian 16-bit
/// length. A record may span calls.
void CMSEND(const ConversationId* id, const void* data, const CM_INT32* length,
            CM_INT32* requestToSend, CM_INT32* rc);
void CMFLUS(const ConversationId* id, CM_INT32* rc);

/// Hands the send right to the partner.
void CMPTR(const ConversationId* id, CM_INT32* rc);

/// Receives up to 32767 bytes. A receive that waits first hands over the send right if it has it.
void CMRCV(const ConversationId* id, void* buffer, const CM_INT32* requestedLength,
           CM_INT32* dataReceived, CM_INT32* receivedLength, CM_INT32* status,
           CM_INT32* requestToSend, CM_INT32* rc);

/// Asks the partner for the send right, and tests whether the partner has asked for it.
void CMRTS(const ConversationId* id, CM_INT32* rc);
void CMTRTS(const ConversationId* id, CM_INT32* requestToSend, CM_INT32* rc);

/// Reports an error. A receiver thereby discards what is on its way and takes the send right.
void CMSERR(const ConversationId* id, CM_INT32* requestToSend, CM_INT32* rc);

/// Ends the conversation, always. A normal end needs the send right, or a partner that has ended
/// normally itself; otherwise the partner sees an abend and the result is a state check.
void CMDEAL(const ConversationId* id, CM_INT32* rc);
}
