// The directory calls: workspaces, sessions and reading an entry.
#include "arguments.h"
#include "directory_file.h"
#include "object.h"

/// Objects do not belong to a workspace here; each lives until it is deleted.
struct Workspace {};

namespace {

// Makes a new object for each failure, which lives until the caller deletes it.
DS_status failure(int32_t problem) {
    auto* status = new Object;
    status->values.push_back({.type = DS_PROBLEM, .syntax = OM_S_ENUMERATION, .integer = problem});
    return status->handle();
}

// A handle counts as a session only while its flag is set, which ds_bind does and ds_unbind
// undoes.
bool isBound(OM_object session) {
    const Object* object = privateObject(session);
    return object != nullptr && object->isBoundSession;
}

void addSelected(Object& entry, const Attributes& attributes, const Selection& selection) {
    for (OM_object_identifier type : selection.types) {
        auto found = attributes.find(dottedForm(type));
        // A type that the entry lacks is left out without an error, so the answer may hold fewer
        // attributes than were asked for.
        if (found == attributes.end()) continue;
        std::vector<Value>& values = entry.addSubobject(DS_ATTRIBUTES).values;
        // The type's bytes are copied, since the selection belongs to the caller and the answer
        // may live longer.
        values.push_back({DS_ATTRIBUTE_TYPE, OM_S_OBJECT_IDENTIFIER_STRING,
                          std::string(type.elements, type.length)});
        if (!selection.withValues) continue;
        for (const std::string& text : found->second) {
            values.push_back({DS_ATTRIBUTE_VALUES, OM_S_PRINTABLE_STRING, text});
        }
    }
}

}  // namespace

OM_workspace ds_initialize() { return new Workspace; }

DS_status ds_version(const DS_feature* features, OM_workspace workspace) {
    if (workspace == nullptr) return failure(DS_E_BAD_ARGUMENT);
    // An entry with an empty feature ends the list. A feature that is not offered matters only
    // when it is activated.
    for (; features->feature.length > 0; ++features) {
        std::string package = dottedForm(features->feature);
        bool offered = package == "1.3.12.2.1011.28.1" || package == "1.3.12.2.1107.1.3.100.0";
        if (features->activated && !offered) return failure(DS_E_NOT_SUPPORTED);
    }
    return DS_SUCCESS;
}

DS_status ds_shutdown(OM_workspace workspace) {
    if (workspace == nullptr) return failure(DS_E_BAD_ARGUMENT);
    delete workspace;
    return DS_SUCCESS;
}

DS_status ds_bind(OM_object model, OM_workspace workspace, OM_object* session) {
    if (workspace == nullptr) return failure(DS_E_BAD_ARGUMENT);
    if (model != DS_DEFAULT_SESSION) return failure(DS_E_NOT_SUPPORTED);
    // Reports an unusable directory at once. The contents are dropped, and ds_read reads the file
    // anew.
    if (int32_t problem = readDirectory().problem) return failure(problem);
    auto* bound = new Object;
    bound->isBoundSession = true;
    *session = bound->handle();
    return DS_SUCCESS;
}

DS_status ds_unbind(OM_object session) {
    if (!isBound(session)) return failure(DS_E_BAD_SESSION);
    // Only the flag goes: the object stays until it is deleted, and a second unbind gets
    // DS_E_BAD_SESSION.
    privateObject(session)->isBoundSession = false;
    return DS_SUCCESS;
}

DS_status ds_read(OM_object session, OM_object context, OM_object name, OM_object selection,
                  OM_object* result, int32_t* invokeId) {
    if (!isBound(session)) return failure(DS_E_BAD_SESSION);
    std::optional<std::string> wanted = decodeName(name);
    std::optional<Selection> selected = decodeSelection(selection);
    if (!wanted || !selected) return failure(DS_E_BAD_ARGUMENT);
    if (context != DS_DEFAULT_CONTEXT || selected->all) return failure(DS_E_NOT_SUPPORTED);

    // Read for each call, so an edited file takes effect without a new session.
    Directory directory = readDirectory();
    if (directory.problem != 0) return failure(directory.problem);
    auto found = directory.entries.find(*wanted);
    if (found == directory.entries.end()) return failure(DS_E_NO_SUCH_OBJECT);

    // The answer is built only after the checks have passed, so a failed call leaves `result` and
    // `invokeId` untouched.
    auto* answer = new Object;
    addSelected(answer->addSubobject(DS_ENTRY), found->second, *selected);
    *result = answer->handle();
    *invokeId = 0;
    return DS_SUCCESS;
}
