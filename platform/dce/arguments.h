// Decodes the public objects that a caller builds. What is malformed gives no value.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "dce/xds.h"

/// "2.5.4.3"
std::string dottedForm(OM_object_identifier identifier);

/// A distinguished name as the directory's file writes it: "/.../cell/CN=name".
std::optional<std::string> decodeName(OM_object name);

struct Selection {
    bool all = false;
    bool withValues = false;
    std::vector<OM_object_identifier> types;
};

std::optional<Selection> decodeSelection(OM_object selection);
