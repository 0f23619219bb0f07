// Completes names and builds their descriptor lists.
#include "names.h"

#include <algorithm>

#include "descriptors.h"
#include "identifiers.h"
#include "session.h"

namespace {

constexpr std::string_view kCellRoot = "/.:/";

struct NamePart {
    OM_object_identifier type;
    std::string_view value;
};

// Each prefix includes its '=', so none is the beginning of another ("C=" does not match "CN=...")
// and the order of the rows does not matter.
constexpr struct {
    std::string_view prefix;
    OM_object_identifier type;
} kTypedComponents[] = {
    {"C=", kCountryName},   {"O=", kOrganizationName}, {"OU=", kOrganizationalUnitName},
    {"LN=", kLocalityName}, {"CN=", kCommonName},      {"STA=", kStreetAddress},
};

// "OU=Sales" gives the organizational unit type and "Sales"; "hosts" matches no prefix and stays
// whole as a typeless component. The value is a view into `text`.
NamePart dceparseRDN(std::string_view text) {
    Trace trace(Traced::parseComponent);
    for (const auto& [prefix, type] : kTypedComponents) {
        if (equalsIgnoringCase(slice(text, 0, prefix.size()), prefix)) {
            return {type, slice(text, prefix.size())};
        }
    }
    return {DSX_TYPELESS_RDN, text};
}

std::string_view withoutLeadingSlash(std::string_view path) {
    return slice(path, path.starts_with('/') ? 1 : 0);
}

/// Sets a name to two texts joined, either of which may be part of it. False when they do not fit.
bool join(DirectoryName& name, std::string_view head, std::string_view tail) {
    // The result is put together in a separate buffer because writing straight into `name` could
    // overwrite a part that still has to be read.
    DirectoryName room;
    TextWriter joined(room);
    return joined.append(head).append(tail).ok() && copyText(name, joined.text());
}

}  // namespace

int dcecompletename(const sqleds_context_handle* context, DirectoryName& name) {
    Trace trace(Traced::completeName);
    std::string_view given = fieldText(name);
    if (!given.starts_with(kGlobalRoot) && !given.starts_with(kCellRoot)) {
        std::string_view path = fieldText(context->defaultPath);
        // No slash is put between the two, so the default path must end with one: "/.:/db/" and
        // "sales" give "/.:/db/sales".
        if (path.empty() || !join(name, path, given)) return trace.failed(5, dirRc::kBadName);
        given = fieldText(name);
    }
    if (!isTerminated(name)) return trace.failed(10, dirRc::kBadName);
    if (given.starts_with(kCellRoot)) {
        // Keeps the last slash of the cell root, so "/.:/db/sales" in the cell "/.../c1" becomes
        // "/.../c1/db/sales".
        std::string_view fromSlash = slice(given, kCellRoot.size() - 1);
        if (join(name, context->session->cellName, fromSlash)) return dirRc::kOk;
        return trace.failed(15, dirRc::kBadName);
    }
    // Checked again because the default path put in front need not begin with a root itself.
    return given.starts_with(kGlobalRoot) ? dirRc::kOk : trace.failed(20, dirRc::kBadName);
}

// Expects the text after the global root: "c1/db/sales" has two slashes and so three components.
// An empty text that is not null counts as one. The leading slash is dropped as in
// dcestringtoxdsname, so that both agree on the count.
size_t dcecountRDN(std::string_view path) {
    Trace trace(Traced::countComponents);
    if (path.data() == nullptr) return 0;
    path = withoutLeadingSlash(path);
    return trace.result(1 + std::count(path.begin(), path.end(), '/'));
}

void dcestringtoxdsname(std::string_view name, size_t count, Assertion* assertions,
                        RelativeName* relativeNames, OM_descriptor* distinguishedName) {
    Trace trace(Traced::buildName);
    std::string_view rest = withoutLeadingSlash(slice(name, kGlobalRoot.size()));
    // The list is the class, one entry per component and the end mark, hence `count` + 2
    // descriptors.
    distinguishedName[0] = identifierValue(OM_CLASS, DS_C_DS_DN);
    for (size_t i = 0; i < count; ++i) {
        std::string_view text = slice(rest, 0, rest.find('/'));
        rest = slice(rest, text.size() + 1);
        NamePart part = dceparseRDN(text);
        // The descriptors are linked by address: the name points to relativeNames[i], which points
        // to assertions[i]. Both arrays must stay in place for as long as the name is used.
        assertions[i] = {identifierValue(OM_CLASS, DS_C_AVA),
                         identifierValue(DS_ATTRIBUTE_TYPE, part.type),
                         textValue(DS_ATTRIBUTE_VALUES, part.value), kEndOfObject};
        relativeNames[i] = {identifierValue(OM_CLASS, DS_C_DS_RDN),
                            objectValue(DS_AVAS, &assertions[i].objectClass), kEndOfObject};
        distinguishedName[1 + i] = objectValue(DS_RDNS, &relativeNames[i].objectClass);
    }
    distinguishedName[1 + count] = kEndOfObject;
}
