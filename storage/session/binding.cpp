// Where the options meet the policy set: resolving the classes that they name, and binding objects
// by them.
#include "session/binding.h"

#include "common/text.h"
#include "messages/session.h"
#include "services/options/option_lists.h"
#include "services/return_codes.h"
#include "services/trace.h"
#include "services/words.h"
#include "session/policy_query.h"

namespace {

/// Prefers the greatest backup value 4070, and any other mode to the absolute one.
MgmtClass* chooseDirectoryClass(const PolHdr& policy) {
    // Walks the list once. `best` only ever holds a class whose mode is not absolute; an absolute
    // one is kept aside in `fallback`. An absolute class of value 90 followed by another mode's 30
    // gives the 30.
    MgmtClass* best = nullptr;
    MgmtClass* fallback = nullptr;
    for (MgmtClass* each = policy.classList; each; each = each->next) {
        const CopyGroup* group = each->backupGroup;
        // A later class must be strictly greater to replace `best`, so of equal values the earlier
        // one stays. `best` has passed the first test itself, so its backup group is there to
        // read.
        if (!group || (best && group->value4070 <= best->backupGroup->value4070)) continue;
        if (group->mode == CopyGroup::kAbsolute) {
            fallback = each;
        } else {
            best = each;
        }
    }
    return best ? best : fallback;
}

// Fills `options.dirMc`. A named class must exist and have a backup group, or the call fails.
// Without a name, finding no class is still a success, and pbDirBind then excludes directories.
int resolveDirectoryClass(const PolHdr& policy) {
    if (options.dirMcName) {
        StrUpper(options.dirMcName);
        MgmtClass* named = psqGetMC(options.dirMcName);
        if (!named || !named->backupGroup) {
            trNlsLogPrintf(tr::kConfig, msg::kDirectoryClassUnusable, options.dirMcName);
            return named ? rc::kDirectoryClassWithoutBackup : rc::kNoDirectoryClass;
        }
        options.dirMc = named;
        return 0;
    }
    options.dirMc = chooseDirectoryClass(policy);
    if (options.dirMc) {
        trNlsPrintf(tr::kPolicy | tr::kConfig, msg::kDirectoryClassChosen, options.dirMc->name);
    } else {
        trNlsPrintf(tr::kPolicy | tr::kConfig, msg::kNoDirectoryClass);
    }
    return 0;
}

// Resolves the include statements ahead of time, so that IncludeObj needs no lookup for a match.
// An unknown class is logged and replaced by the policy's default instead of failing.
void resolveIncludeClasses(const PolHdr& policy) {
    for (IncExclEntry* entry = options.inclExclList; entry; entry = entry->next) {
        if (entry->type != IncExclType::include) continue;
        entry->mgmtClass = psqGetMC(textOrEmpty(entry->className));
        if (entry->mgmtClass) continue;
        trNlsLogPrintf(tr::kPolicy, msg::kIncludeClassUnknown, entry->className, entry->line);
        entry->mgmtClass = policy.defaultClass;
    }
}

bool excludesFrom(IncExclScope scope, BindKind kind) {
    return scope == IncExclScope::all ||
           scope == (kind == BindKind::archive ? IncExclScope::archive : IncExclScope::backup);
}

// The first match in list order decides, and the rest are not looked at. An exclude limited to
// backup is passed over when archiving, while an include counts for both kinds.
IncludeState IncludeObj(std::string_view name, MgmtClass*& mgmtClass, BindKind kind) {
    for (const IncExclEntry* entry = options.inclExclList; entry; entry = entry->next) {
        bool includes = entry->type == IncExclType::include;
        if (!includes && !excludesFrom(entry->scope, kind)) continue;
        if (!mxMatch(entry->pattern(), name, specChars)) continue;
        mgmtClass = includes ? entry->mgmtClass : nullptr;
        return includes ? IncludeState::included : IncludeState::excluded;
    }
    mgmtClass = psqGetMC(kDefaultClassName);
    return IncludeState::byDefault;
}

void bindTo(MgmtClass* mgmtClass, BindKind kind, Attrib& attributes) {
    const CopyGroup* group = nullptr;
    if (mgmtClass) {
        group = kind == BindKind::archive ? mgmtClass->archiveGroup : mgmtClass->backupGroup;
    }
    attributes.mgmtClass = mgmtClass;
    attributes.classNumber = mgmtClass ? mgmtClass->number : 0;
    attributes.copyGroupNumber = group ? group->number : 0;
}

}  // namespace

int resolveOptionClasses(const PolHdr& policy) {
    if (options.archMcName) {
        StrUpper(options.archMcName);
        options.archMc = psqGetMC(options.archMcName);
    }
    // A directory failure ends the call before the include statements get their classes; a missing
    // archive class is reported only afterwards.
    if (int code = resolveDirectoryClass(policy)) return code;
    resolveIncludeClasses(policy);
    return options.archMcName && !options.archMc ? rc::kNoArchiveClass : 0;
}

// Drops the resolved classes but keeps their names, so that resolveOptionClasses can fill them in
// again.
void forgetOptionClasses() {
    options.archMc = nullptr;
    options.dirMc = nullptr;
    for (IncExclEntry* entry = options.inclExclList; entry; entry = entry->next) {
        entry->mgmtClass = nullptr;
    }
}

void pbFileBind(std::string_view name, Attrib& attributes, BindKind kind) {
    attributes.includeState = IncludeObj(name, attributes.mgmtClass, kind);
    bool excluded = attributes.includeState == IncludeState::excluded;
    // The archive class of the options overrides that of a matching include, and an exclusion too;
    // the include state set above still shows the exclusion.
    if (kind == BindKind::archive && options.archMc) {
        bindTo(options.archMc, kind, attributes);
    } else if (!excluded) {
        bindTo(attributes.mgmtClass, kind, attributes);
    } else if (kind == BindKind::archive) {
        // IncludeObj has left the class null here, but an archived object is still bound, to the
        // default class.
        bindTo(psqGetMC(kDefaultClassName), kind, attributes);
    }
}

void pbDirBind(Attrib& attributes) {
    bindTo(options.dirMc, BindKind::backup, attributes);
    attributes.includeState = options.dirMc ? IncludeState::byDefault : IncludeState::excluded;
}
