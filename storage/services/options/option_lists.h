// The lists and heap texts that hang on the option record.
#pragma once

#include <cstdint>
#include <string_view>

#include "services/options.h"
#include "services/patterns.h"

/// A node of the DOMAIN, VIRTUALMOUNTPOINT and AUTOMOUNT lists. The name is in the same block.
struct DomainEntry {
    DomainEntry* next;

    const char* name() const { return reinterpret_cast<const char*>(this + 1); }
};

enum class IncExclType : uint32_t { include = 1, exclude };

/// The operations that a statement applies to. No keyword gives `archive`.
enum class IncExclScope : uint32_t { all = 1, archive, backup, spaceManagement };

/// An include or exclude statement. The compiled pattern is in the same block.
struct IncExclEntry {
    IncExclEntry* next;
    char* className;       ///< upper case, empty when none was given; null in an exclude statement
    MgmtClass* mgmtClass;  ///< null until the policy set is known
    uint32_t line;         ///< of an include statement in its file
    IncExclType type;
    IncExclScope scope;

    const MatchCode* pattern() const { return reinterpret_cast<const MatchCode*>(this + 1); }
};
static_assert(!kReferenceAbi || sizeof(IncExclEntry) == 24);

/// Appends a name unless the list has it. Returns 0, or rc::kOptionDomainNoMemory.
int AddDomainEntry(std::string_view name, DomainEntry*& list);

bool ChkDupDomainEntry(std::string_view name, const DomainEntry* list);

/// Empties `options.domainList`.
void FreeDomainList();

/// Appends the local writable file systems to the domain, except for the temporary ones. Returns 0
/// or rc::kOptionDomainNoMemory.
int GetLocalFS();

/// Set once the domain has been completed, so that the next completion starts from an empty list.
inline bool refreshLocal = false;

/// Compiles a pattern and puts its statement at the head of `options.inclExclList`. Returns 0,
/// rc::kOptionNoMemory or one of the option codes for a bad pattern.
int AddIncludeExcludeEntry(const char* pattern, IncExclType type, IncExclScope scope);

/// Replaces a heap text by a copy of `text`. Returns 0, or rc::kOptionNoMemory and keeps the old.
int poReplaceText(char*& field, std::string_view text);

/// Frees every list and heap text of the record.
void poFreeLists();
