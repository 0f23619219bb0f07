// The side of a conversation that is called. A server listens under its LU name and takes callers;
// for each, usually in a forked process, it accepts the conversation and then rejects or serves it:
//
//     int listener = cpicListen("NETA.DBSRV");
//     int caller = cpicNextCaller(listener);      // fork here; the parent closes `caller`
//     cpicAccept(caller, &id, &allocation);
//     CMRCV until CM_SEND_RECEIVED, CMSEND the answer, CMRCV again, ... until CM_DEALLOCATED_NORMAL
#pragma once

#include "cpic/cpic.h"

/// What the caller asked for. The texts are terminated.
struct Allocation {
    char tpName[kMaxTpName + 1];
    char modeName[kMaxModeName + 1];
    CM_INT32 securityType;
    /// With CM_SECURITY_PROGRAM what the caller claims, for the server to check. With
    /// CM_SECURITY_SAME the login name of the calling process, which the system vouches for.
    char userId[33];
    char password[kMaxSecurityText + 1];  ///< only with CM_SECURITY_PROGRAM
};

extern "C" {

/// Listens under "<network ID>.<LU>". Gives a descriptor that can be polled, or -1 with errno set:
/// EADDRINUSE when the name has a live listener, EACCES when CPIC_DIR is not private.
int cpicListen(const char* luName);

/// Closes the listener and withdraws its name. A forked process just closes the descriptor.
void cpicStopListening(int listener, const char* luName);

/// Waits for a caller. Gives its descriptor, or -1 with errno set (EINTR after a signal).
int cpicNextCaller(int listener);

/// Reads a caller's allocation and starts the conversation in receive state. It owns the
/// descriptor from now on, also on failure; polling that for POLLHUP shows a vanished caller.
CM_INT32 cpicAccept(int caller, ConversationId* id, Allocation* allocation);

/// Ends an accepted conversation so that the caller's next receive gives `reason`:
/// CM_SECURITY_NOT_VALID or CM_TPN_NOT_RECOGNIZED.
void cpicReject(const ConversationId* id, CM_INT32 reason);
}
