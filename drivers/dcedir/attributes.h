// Reading an entry of the directory, and finding the values of its attributes.
#pragma once

#include <span>
#include <string_view>

#include "descriptors.h"
#include "vek/directory.h"

/// Results that stay inside the driver.
constexpr int kAttributeAbsent = 9;
constexpr int kValueUnusable = 20;

/// Reads the database attributes of the entry with a global name. Gives a dirRc value.
int dcereaddirentry(const sqleds_context_handle* context, std::string_view name, HeldObject& result,
                    sqleds_cond* cond);

/// Finds the values of one attribute in what dcereaddirentry read. Gives 0, perhaps with no values,
/// kAttributeAbsent or dirRc::kCallFailed.
int dcesearchattrvalue(OM_object result, OM_object_identifier type, Values& values,
                       sqleds_cond* cond);

/// Copies one value and a terminator. Gives 0, or kValueUnusable when it is too long or not there.
int dcegetattrvalue(std::span<char> destination, const Values& values, uint32_t index);
