// A small XOM: the objects that directory calls take and give. An object is a list of descriptors
// that ends with type OM_NO_MORE_TYPES. A caller builds public objects itself; the service hands
// out private ones, which only om_get can read.
#pragma once

#include <cstdint>

using OM_type = uint16_t;
using OM_syntax = uint16_t;
using OM_return_code = uint32_t;

struct OM_string {
    uint32_t length;
    const char* elements;
};

/// An object identifier: its arcs in the basic encoding rules, without tag and length.
using OM_object_identifier = OM_string;

struct OM_descriptor;
using OM_object = const OM_descriptor*;
using OM_workspace = struct Workspace*;

struct OM_descriptor {
    OM_type type;
    OM_syntax syntax;
    union {
        OM_string string;
        OM_object object;
        int32_t integer;  ///< also a boolean or an enumeration
    } value;
};
static_assert(sizeof(void*) != 4 || sizeof(OM_descriptor) == 12);

enum : OM_type { OM_NO_MORE_TYPES = 0, OM_CLASS = 3, OM_PRIVATE_OBJECT = 8 };

enum : OM_syntax {
    OM_S_BOOLEAN = 1,
    OM_S_OBJECT_IDENTIFIER_STRING = 6,
    OM_S_ENUMERATION = 10,
    OM_S_PRINTABLE_STRING = 19,
    OM_S_OBJECT = 127,
};

enum : OM_return_code { OM_SUCCESS = 0, OM_NOT_PRIVATE = 1, OM_NOT_THE_SERVICES = 2 };

/// What om_get leaves out; they add up.
enum : uint32_t {
    OM_EXCLUDE_ALL_BUT_THESE_TYPES = 1,
    OM_EXCLUDE_ALL_BUT_THESE_VALUES = 2,  ///< keeps, of each type, positions `first` to `limit` - 1
    OM_EXCLUDE_DESCRIPTORS = 4,           ///< only counts; the copy is null
};

extern "C" {

/// Copies values of a private object into a new public one, which the caller deletes, and counts
/// them. `types` ends with OM_NO_MORE_TYPES. Subobjects stay private and belong to the original.
OM_return_code om_get(OM_object original, uint32_t exclusions, const OM_type* types, uint32_t first,
                      uint32_t limit, OM_object* copy, uint32_t* total);

/// Deletes an object that the service handed out.
OM_return_code om_delete(OM_object object);
}
