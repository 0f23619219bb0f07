// The ds_read of an entry and the om_get walk through its result.
#include "attributes.h"

#include "identifiers.h"
#include "names.h"
#include "session.h"
#include "vek/memory.h"

namespace {

// With DS_ALL_ATTRIBUTES false, ds_read returns only the attributes listed here. One that
// dcesearchattrvalue is to find must therefore be added to this list, ahead of the closing
// kEndOfObject.
constexpr OM_descriptor kSelection[] = {
    identifierValue(OM_CLASS, DS_C_ENTRY_INFO_SELECTION),
    {DS_ALL_ATTRIBUTES, OM_S_BOOLEAN, {.integer = false}},
    identifierValue(DS_ATTRIBUTES_SELECTED, DS_A_DB_Communication_Protocol),
    identifierValue(DS_ATTRIBUTES_SELECTED, DS_A_DB_Database_Protocol),
    identifierValue(DS_ATTRIBUTES_SELECTED, DS_A_DB_Database_Locator_Name),
    identifierValue(DS_ATTRIBUTES_SELECTED, DS_A_DB_Object_Type),
    identifierValue(DS_ATTRIBUTES_SELECTED, DS_A_DB_Native_Database_Name),
    identifierValue(DS_ATTRIBUTES_SELECTED, DS_A_DB_Target_Database_Info),
    identifierValue(DS_ATTRIBUTES_SELECTED, DS_A_DB_Authentication),
    {DS_INFO_TYPE, OM_S_ENUMERATION, {.integer = DS_TYPES_AND_VALUES}},
    kEndOfObject,
};

/// The three arrays of a distinguished name.
struct NameRoom {
    // All three start as null, so release can run after any allocation has failed: it passes over
    // arrays that were never asked for.
    Assertion* assertions = nullptr;
    RelativeName* relativeNames = nullptr;
    OM_descriptor* name = nullptr;
};

template <typename T>
bool allocateZeroed(const Trace& trace, uint8_t probe, size_t count, T*& array) {
    if (int failure = sqloAllocate(nullptr, count * sizeof(T), 0, array)) {
        trace.error(probe, failure);
        return false;
    }
    memset(array, 0, count * sizeof(T));
    return true;
}

bool release(const Trace& trace, uint8_t probe, void* array) {
    int failure = array != nullptr ? sqlofmblk(nullptr, array) : 0;
    if (failure != 0) trace.error(probe, failure);
    return failure == 0;
}

/// Tries every array, also after one has failed.
bool release(const Trace& trace, const NameRoom& room) {
    bool released = release(trace, 20, room.assertions);
    released &= release(trace, 25, room.relativeNames);
    released &= release(trace, 30, room.name);
    return released;
}

}  // namespace

int dcereaddirentry(const sqleds_context_handle* context, std::string_view name, HeldObject& result,
                    sqleds_cond* cond) {
    Trace trace(Traced::readEntry);
    // The name must begin with the global root, which is left out of the count. The conversion
    // below gets the whole name.
    size_t count = dcecountRDN(slice(name, kGlobalRoot.size()));
    NameRoom room;
    // Stands as the result if one of the allocations fails, since the block below is then skipped.
    int rc = dirRc::kNoMemory;
    if (allocateZeroed(trace, 5, count, room.assertions) &&
        allocateZeroed(trace, 10, count, room.relativeNames) &&
        allocateZeroed(trace, 15, count + 2, room.name)) {
        dcestringtoxdsname(name, count, room.assertions, room.relativeNames, room.name);
        int32_t invokeId = 0;
        DS_status status = ds_read(context->session->binding, DS_DEFAULT_CONTEXT, room.name,
                                   kSelection, &result.object, &invokeId);
        rc = status == DS_SUCCESS ? dirRc::kOk : dcehandledserror("ds_read()", status, cond);
        if (rc != dirRc::kOk) trace.logUnreadEntry(150, name);
    }
    // A failed release turns even a successful read into kNoMemory. Only kCallFailed is kept,
    // because `cond` then already describes the failed call.
    if (!release(trace, room) && rc != dirRc::kCallFailed) rc = dirRc::kNoMemory;
    return trace.result(rc);
}

int dcesearchattrvalue(OM_object result, OM_object_identifier type, Values& values,
                       sqleds_cond* cond) {
    Trace trace(Traced::searchAttribute);
    // Logs the failure and fills `cond`, so callers just return kCallFailed. Finding no value is
    // not a failure; `count` is 0 then.
    auto fails = [&](uint8_t probe, OM_return_code rc) {
        if (rc != OM_SUCCESS) trace.logFailedCall(probe, "om_get", rc, cond);
        return rc != OM_SUCCESS;
    };

    Values entries;
    if (fails(25, entries.fetch(result, DS_ENTRY))) return dirRc::kCallFailed;
    if (entries.count == 0) return trace.result(kAttributeAbsent);
    // Taken from the copy that `entries` deletes at the end of its scope, so `entries` must stay
    // alive while `entry` is used.
    OM_object entry = entries[0].object;
    Values all;
    // Excluding the descriptors fetches only the number of attributes, without copying them.
    if (fails(30, all.fetch(entry, DS_ATTRIBUTES, OM_EXCLUDE_DESCRIPTORS))) {
        return dirRc::kCallFailed;
    }

    for (uint32_t position = 0; position < all.count; ++position) {
        Values one;
        // Fetches a single attribute: position 2 asks for the values from 2 up to but not
        // including 3. The copy holds just that one, so it is read at index 0. `one` is new in
        // each round because a Values can be fetched only once.
        if (fails(35, one.fetch(entry, DS_ATTRIBUTES, OM_EXCLUDE_ALL_BUT_THESE_VALUES, position))) {
            return dirRc::kCallFailed;
        }
        OM_object attribute = one[0].object;
        Values types;
        if (fails(45, types.fetch(attribute, DS_ATTRIBUTE_TYPE))) return dirRc::kCallFailed;
        // Identifiers are compared by content, as the service's copy lies at another address.
        if (types.count == 0 || textOf(types[0].string) != textOf(type)) continue;
        if (fails(55, values.fetch(attribute, DS_ATTRIBUTE_VALUES))) return dirRc::kCallFailed;
        return dirRc::kOk;
    }
    return trace.result(kAttributeAbsent);
}

int dcegetattrvalue(std::span<char> destination, const Values& values, uint32_t index) {
    Trace trace(Traced::copyValue);
    if (index >= values.count) return trace.result(kValueUnusable);
    std::string_view value = textOf(values[index].string);
    // Equal sizes are refused too, to leave room for the terminator: a destination of 9 takes at
    // most 8 characters. It is left untouched on refusal.
    if (value.size() >= destination.size()) return trace.result(kValueUnusable);
    copyText(destination, value);
    return dirRc::kOk;
}
