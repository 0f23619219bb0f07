// The names of directory objects: completing them, and turning them into XDS names.
#pragma once

#include <string_view>

#include "dce/xom.h"
#include "vek/directory.h"

constexpr std::string_view kGlobalRoot = "/.../";

/// Makes a name global, in place. Gives dirRc::kBadName when it cannot, or the result is too long.
int dcecompletename(const sqleds_context_handle* context, DirectoryName& name);

/// The number of components in what follows a name's global root.
size_t dcecountRDN(std::string_view path);

/// A component's type and value.
struct Assertion {
    OM_descriptor objectClass;
    OM_descriptor type;
    OM_descriptor value;
    OM_descriptor end;
};

/// A component.
struct RelativeName {
    OM_descriptor objectClass;
    OM_descriptor assertion;
    OM_descriptor end;
};

/// Builds the distinguished name of a global name with `count` components, in room for that many
/// assertions and relative names and for two more descriptors than that. It points into `name`.
void dcestringtoxdsname(std::string_view name, size_t count, Assertion* assertions,
                        RelativeName* relativeNames, OM_descriptor* distinguishedName);
