// The steps of a policy query: the exchange of verbs, decoding the reply, tracing the set and
// resolving the classes that the options name.
#pragma once

#include <string_view>

#include "session/policy.h"

inline constexpr char kDefaultClassName[] = "DEFAULT";
inline constexpr char kGracePeriodName[] = "<Grace Period>";

/// Begins a transaction and sends the query.
int cuPSQry(Session& session, std::string_view node);

/// Reads up to the server's EndTxn. `data` lies in the verb buffer, and is empty if none came.
int cuGetPSQryResp(Session& session, Bytes& data);

/// Fills a fresh header from the items of `data`, allocating from the header's pool.
int decodePolicySet(Bytes data, uint8_t codeSet, PolHdr& policy);

/// The server's class of exactly this name, or null.
MgmtClass* findClass(const PolHdr& policy, std::string_view name);

void tracePolicySet(const PolHdr& policy);

/// Points the archive class, the directory class and the include statements of `options` into the
/// own node's set, or at nothing.
int resolveOptionClasses(const PolHdr& policy);
void forgetOptionClasses();
