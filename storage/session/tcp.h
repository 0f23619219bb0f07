// The TCP/IP communication method. It knows bytes, not verbs, and keeps its state in the session.
// Every failure of the connection gives -50, as does a transfer without a connection.
#pragma once

#include <netinet/in.h>

#include "session/session.h"

int TcpInit(Session& session);

/// Also gives -53 for an unknown host, and 102. A failure leaves neither socket nor buffer.
int TcpOpen(Session& session);

/// Sends what is pending and then fills `data`, reading no further.
int TcpRead(Session& session, MutableBytes data);

/// Gathers `data` in the send buffer, which leaves when it is full and more is to go in.
int TcpWrite(Session& session, Bytes data);
int TcpFlush(Session& session);

/// Sends what is pending, unless the connection is aborted. Closing twice does no harm.
int TcpClose(Session& session);
int TcpAbort(Session& session);
int TcpEnd(Session& session);

/// The address of a dotted number or a host name. Returns 0 or -1.
int GetHostnameOrNumber(const char* host, in_addr& address);
