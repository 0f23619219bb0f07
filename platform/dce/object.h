// The objects that the service hands out.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dce/xom.h"

struct Object;

/// One value; its syntax says which of the last three members holds it.
struct Value {
    OM_type type;
    OM_syntax syntax;
    std::string text;
    int32_t integer = 0;
    std::shared_ptr<Object> subobject;
};

struct Object {
    /// A private object.
    Object();
    Object(const Object&) = delete;

    OM_object handle() const { return descriptors.data(); }
    Object& addSubobject(OM_type type);

    std::vector<Value> values;
    /// What the caller sees. The terminator points back at this object.
    std::vector<OM_descriptor> descriptors;
    bool isSubobject = false;
    bool isBoundSession = false;
};

/// The private object behind a handle; null for any other.
Object* privateObject(OM_object handle);
