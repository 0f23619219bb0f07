// Builds the descriptors of public objects, and holds the objects that the service hands out.
#pragma once

#include <string_view>

#include "dce/xds.h"

constexpr OM_descriptor kEndOfObject{};

constexpr OM_descriptor identifierValue(OM_type type, OM_object_identifier identifier) {
    return {type, OM_S_OBJECT_IDENTIFIER_STRING, {.string = identifier}};
}

constexpr OM_descriptor textValue(OM_type type, std::string_view text) {
    return {
        type, OM_S_PRINTABLE_STRING, {.string = {static_cast<uint32_t>(text.size()), text.data()}}};
}

constexpr OM_descriptor objectValue(OM_type type, OM_object object) {
    return {type, OM_S_OBJECT, {.object = object}};
}

constexpr std::string_view textOf(OM_string string) { return {string.elements, string.length}; }

/// An object of the service's, deleted at the end of the scope.
struct HeldObject {
    OM_object object = nullptr;

    explicit HeldObject(OM_object held = nullptr) : object(held) {}
    HeldObject(const HeldObject&) = delete;
    ~HeldObject() {
        if (object != nullptr) om_delete(object);
    }
};

/// The values of one type, copied out of a private object.
struct Values {
    HeldObject copy;
    uint32_t count = 0;

    const auto& operator[](uint32_t index) const { return copy.object[index].value; }

    /// Fetches them, once. `position` counts with OM_EXCLUDE_ALL_BUT_THESE_VALUES.
    OM_return_code fetch(OM_object from, OM_type type, uint32_t exclusions = 0,
                         uint32_t position = 0) {
        const OM_type types[] = {type, OM_NO_MORE_TYPES};
        return om_get(from, OM_EXCLUDE_ALL_BUT_THESE_TYPES | exclusions, types, position,
                      position + 1, &copy.object, &count);
    }
};
