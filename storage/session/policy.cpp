// The two policy sets that the library may hold: fetching them and looking classes up.
#include "session/policy.h"

#include <algorithm>
#include <cstdlib>

#include "common/scope_guard.h"
#include "common/text.h"
#include "messages/session.h"
#include "services/pool.h"
#include "services/return_codes.h"
#include "services/trace.h"
#include "session/policy_query.h"

namespace {

// Holds up to two policy sets and finds classes in them by name or number. psqSendQuery empties a
// slot, and fetch then runs the query, decodes the reply into a new pool and fills the slot only
// if every step succeeded. The lookups choose their set through psqGetPolHdr and hand out pointers
// into its pool, which end with the set. The options point into the own node's set too, so they
// are cleared before it is destroyed.
constexpr unsigned kPoolKilobytes = 1;

PolHdr* backPSP;  // the own node's
PolHdr* restPSP;  // another node's

// The header lies in the pool that it names, so it goes with the pool and must not be read
// afterwards.
void discard(PolHdr*& slot) {
    if (slot) mpDestroy(slot->pool);
    slot = nullptr;
}

/// Fills an empty slot, or leaves it empty.
int fetch(Session& session, std::string_view node, PolHdr*& slot) {
    int pool = mpCreate(kPoolKilobytes);
    if (pool < 0) {
        trNlsLogPrintf(tr::kPolicy, msg::kPolicyNoMemory);
        return rc::kNoMemory;
    }
    // Covers each early return below; the header and whatever was decoded vanish with the pool.
    ScopeGuard destroyPool([pool] { mpDestroy(pool); });
    auto* policy = mpAllocZeroed<PolHdr>(pool);
    if (!policy) return rc::kNoMemory;
    *policy = {.pool = pool};

    Bytes data;
    if (int code = cuPSQry(session, node)) return code;
    if (int code = cuGetPSQryResp(session, data)) return code;
    // Must come before the next verb, because `data` still lies in the verb buffer.
    if (int code = decodePolicySet(data, session.serverCodeSet, *policy)) return code;

    // From here on the slot owns the pool.
    destroyPool.dismiss();
    slot = policy;
    trNlsPrintf(tr::kPolicy, msg::kPolicyReceived, node);
    tracePolicySet(*policy);
    return 0;
}

}  // namespace

int psqSendQuery(Session& session, std::string_view node) {
    std::string_view ownNode = fieldText(options.nodeName);
    // The other node's set goes with every query, even one for the own node.
    discard(restPSP);
    // If the own node is "NODE1", then "node1" refreshes the own set.
    if (!node.empty() && !equalsIgnoringCase(node, ownNode)) return fetch(session, node, restPSP);

    forgetOptionClasses();
    discard(backPSP);
    if (int code = fetch(session, ownNode, backPSP)) return code;
    return resolveOptionClasses(*backPSP);
}

void psqDiscardSets() {
    forgetOptionClasses();
    discard(restPSP);
    discard(backPSP);
}

PolHdr* psqGetPolHdr(PolicySlot slot) {
    return slot == PolicySlot::other && restPSP ? restPSP : backPSP;
}

MgmtClass* findClass(const PolHdr& policy, std::string_view name) {
    MgmtClass* found = policy.classList;
    while (found && found->name != name) found = found->next;
    return found;
}

MgmtClass* psqGetMC(std::string_view name, PolicySlot slot) {
    const PolHdr* policy = psqGetPolHdr(slot);
    if (!policy) return nullptr;
    // The default class is kept outside the list, so findClass would miss it.
    if (name.empty() || name == kDefaultClassName) return policy->defaultClass;
    return findClass(*policy, name);
}

MgmtClass* psqGetMC_N(uint32_t number, PolicySlot slot) {
    const PolHdr* policy = psqGetPolHdr(slot);
    if (!policy) return nullptr;
    // Tested before the list: if the default is number 7, then 7 gives the copy named "DEFAULT",
    // not the server's entry.
    if (number == policy->defaultClassNumber) return policy->defaultClass;
    if (number == policy->gracePeriodNumber) return policy->gracePeriodClass;
    for (MgmtClass* each = policy->classList; each; each = each->next) {
        if (each->number == number) return each;
    }
    return policy->unknownClass;
}

const char* psqGetMCName(uint32_t number, PolicySlot slot) {
    const PolHdr* policy = psqGetPolHdr(slot);
    if (!policy) return nullptr;
    return number == policy->gracePeriodNumber ? kGracePeriodName : psqGetMC_N(number, slot)->name;
}

const char** psqGetMCList(PolicySlot slot) {
    const PolHdr* policy = psqGetPolHdr(slot);
    if (!policy) return nullptr;
    // The extra zeroed element is the closing null. The names are not copied, so they last only as
    // long as the set.
    auto* names = static_cast<const char**>(calloc(policy->classCount + 1, sizeof(const char*)));
    if (!names) return nullptr;

    const char** end = names;
    for (const MgmtClass* each = policy->classList; each; each = each->next) *end++ = each->name;
    std::sort(names, end, [](const char* a, const char* b) { return strcmp(a, b) < 0; });
    return names;
}
