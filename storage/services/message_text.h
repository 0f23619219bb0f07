// The two forms of a repository text, and what is made of them. A text comes from a file, so none
// reaches printf as it stands: each conversion is checked against the insert that it takes.
#pragma once

#include "common/text.h"
#include "services/message.h"

/// Appends `text`, which begins with its form byte, with its inserts in place. False when the text
/// is malformed or does not fit the inserts.
bool nlOrderInsert(TextWriter& output, std::string_view text, Inserts inserts);

/// Appends the wording of `text`: a printf form as it stands, its form byte included, or the
/// pieces of an ordered form joined.
bool appendWording(TextWriter& output, std::string_view text);
