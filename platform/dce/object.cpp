// Reads and deletes objects.
#include "object.h"

#include <map>

namespace {

OM_descriptor terminatorOf(const Object* owner) {
    return {OM_NO_MORE_TYPES, 0, {.object = reinterpret_cast<OM_object>(owner)}};
}

/// Null for an object that the caller built.
Object* ownerOf(OM_object handle) {
    if (handle == nullptr) return nullptr;
    while (handle->type != OM_NO_MORE_TYPES) ++handle;
    return reinterpret_cast<Object*>(const_cast<OM_descriptor*>(handle->value.object));
}

OM_descriptor describe(const Value& value) {
    OM_descriptor descriptor{value.type, value.syntax};
    if (value.syntax == OM_S_OBJECT) {
        descriptor.value.object = value.subobject->handle();
    } else if (value.syntax == OM_S_BOOLEAN || value.syntax == OM_S_ENUMERATION) {
        descriptor.value.integer = value.integer;
    } else {
        descriptor.value.string = {static_cast<uint32_t>(value.text.size()), value.text.data()};
    }
    return descriptor;
}

OM_object newPublicObject(std::vector<Value> values) {
    auto* object = new Object;
    object->values = std::move(values);
    object->descriptors.clear();
    for (const Value& value : object->values) object->descriptors.push_back(describe(value));
    object->descriptors.push_back(terminatorOf(object));
    return object->handle();
}

bool isListed(const OM_type* types, OM_type type) {
    while (*types != OM_NO_MORE_TYPES && *types != type) ++types;
    return *types == type;
}

}  // namespace

Object::Object() : descriptors{{OM_PRIVATE_OBJECT}, terminatorOf(this)} {}

Object& Object::addSubobject(OM_type type) {
    auto subobject = std::make_shared<Object>();
    subobject->isSubobject = true;
    values.push_back({.type = type, .syntax = OM_S_OBJECT, .subobject = subobject});
    return *subobject;
}

Object* privateObject(OM_object handle) {
    return handle != nullptr && handle->type == OM_PRIVATE_OBJECT ? ownerOf(handle) : nullptr;
}

OM_return_code om_get(OM_object original, uint32_t exclusions, const OM_type* types, uint32_t first,
                      uint32_t limit, OM_object* copy, uint32_t* total) {
    const Object* object = privateObject(original);
    if (object == nullptr) return OM_NOT_PRIVATE;

    std::vector<Value> kept;
    std::map<OM_type, uint32_t> positions;
    for (const Value& value : object->values) {
        uint32_t position = positions[value.type]++;
        bool inRange = position >= first && position < limit;
        if ((exclusions & OM_EXCLUDE_ALL_BUT_THESE_TYPES) && !isListed(types, value.type)) continue;
        if ((exclusions & OM_EXCLUDE_ALL_BUT_THESE_VALUES) && !inRange) continue;
        kept.push_back(value);
    }
    *total = kept.size();
    *copy = exclusions & OM_EXCLUDE_DESCRIPTORS ? nullptr : newPublicObject(std::move(kept));
    return OM_SUCCESS;
}

OM_return_code om_delete(OM_object object) {
    const Object* owner = ownerOf(object);
    if (owner == nullptr || owner->isSubobject) return OM_NOT_THE_SERVICES;
    delete owner;
    return OM_SUCCESS;
}
