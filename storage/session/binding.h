// Binding: which management class and copy group an object gets, and whether it is excluded.
#pragma once

#include "services/files/attributes.h"
#include "session/policy.h"

enum class BindKind { backup = 0, archive = 2 };

/// Binds a file by the newest include or exclude statement that matches its whole name. Sets the
/// record's include state, class, class number and copy-group number (0: the class has no such
/// group). A file excluded from backup gets no class.
void pbFileBind(std::string_view name, Attrib& attributes, BindKind kind);

/// Binds a directory to the class for directories; it is excluded when there is none.
void pbDirBind(Attrib& attributes);
