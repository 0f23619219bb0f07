// Lists a policy set in the trace.
#include "messages/session.h"
#include "services/local_format.h"
#include "services/trace.h"
#include "session/policy_query.h"

namespace {

// Writes a policy set to the trace: one header, then its classes in list order. tracePolicySet
// walks the list, and traceClass prints a class with whichever copy groups hang from it, taking
// words for stored numbers from the small functions beside it. The policy is only read.
const char* techniqueOf(const MgmtClass& mgmtClass) {
    switch (mgmtClass.technique) {
        case 1: return "Auto";
        case 2: return "Selective";
        case 3: return "None";
        default: return "Not supported - old server";
    }
}

// Unlike techniqueOf, this has no text for an unknown number: whatever is not 1, 2 or 3, for
// example 0 or 9, comes out as Dynamic.
const char* serializationOf(const CopyGroup& group) {
    switch (group.serialization) {
        case 1: return "Static";
        case 2: return "Shared Static";
        case 3: return "Shared Dynamic";
        default: return "Dynamic";
    }
}

const char* modeOf(const CopyGroup& group) {
    return group.mode == CopyGroup::kModified ? "Modified" : "Absolute";
}

void traceClass(const MgmtClass& mgmtClass) {
    trNlsPrintf(tr::kPolicy, msg::kPolicyClass, mgmtClass.name, mgmtClass.number,
                mgmtClass.description, techniqueOf(mgmtClass), mgmtClass.value3050,
                mgmtClass.flag ? "Yes" : "No", mgmtClass.text3070 ? mgmtClass.text3070 : "<NULL>");
    // Either group may be null, and its line is then left out.
    if (const CopyGroup* group = mgmtClass.backupGroup) {
        trNlsPrintf(tr::kPolicy, msg::kPolicyBackupGroup, group->name, group->number,
                    group->value4030, group->value4040, group->value4050, group->value4060,
                    group->value4070, serializationOf(*group), modeOf(*group), group->destination);
    }
    if (const CopyGroup* group = mgmtClass.archiveGroup) {
        trNlsPrintf(tr::kPolicy, msg::kPolicyArchiveGroup, group->name, group->number,
                    group->value4030, group->value4080, serializationOf(*group), modeOf(*group),
                    group->destination);
    }
}

}  // namespace

void tracePolicySet(const PolHdr& policy) {
    // Leaves before the date is formatted and the list walked, so an untraced call costs one test.
    if (!tracing(tr::kPolicy)) return;
    DateText activated = localText(policy.activationDate);
    trNlsPrintf(tr::kPolicy, msg::kPolicyHeader, policy.domainName, policy.policySetName,
                activated.date, activated.time, policy.defaultClassName, policy.defaultClassNumber,
                policy.gracePeriodNumber, policy.value2070, policy.value2080, policy.classCount,
                policy.longestClassName, policy.backupGroupsSeen ? "True" : "False",
                policy.archiveGroupsSeen ? "True" : "False");
    // The null at the end stops the walk, not classCount.
    for (const MgmtClass* each = policy.classList; each; each = each->next) traceClass(*each);
}
