// Walks the descriptor lists of names and selections.
#include "arguments.h"

#include <algorithm>
#include <string_view>

namespace {

/// The attribute types that may name an entry, and how a component of each begins.
constexpr std::pair<std::string_view, std::string_view> kNamingTypes[] = {
    {"1.3.22.1.2.2", ""}, {"2.5.4.3", "CN="}, {"2.5.4.6", "C="},   {"2.5.4.7", "LN="},
    {"2.5.4.9", "STA="},  {"2.5.4.10", "O="}, {"2.5.4.11", "OU="},
};

std::string_view textOf(OM_string string) { return {string.elements, string.length}; }

// The class must be the first descriptor of the list. A null object has no class, so callers need
// no check of their own.
bool hasClass(OM_object object, OM_object_identifier wanted) {
    return object != nullptr && object->type == OM_CLASS &&
           object->syntax == OM_S_OBJECT_IDENTIFIER_STRING &&
           textOf(object->value.string) == textOf(wanted);
}

// Runs to the OM_NO_MORE_TYPES entry and must not be given null; the callers ask hasClass first.
// The copied descriptors still point to the caller's strings and objects.
std::vector<OM_descriptor> valuesOf(OM_object object, OM_type type, OM_syntax syntax) {
    std::vector<OM_descriptor> found;
    for (; object->type != OM_NO_MORE_TYPES; ++object) {
        if (object->type == type && object->syntax == syntax) found.push_back(*object);
    }
    return found;
}

std::optional<std::string> decodeComponent(OM_object relativeName) {
    if (!hasClass(relativeName, DS_C_DS_RDN)) return std::nullopt;
    auto assertions = valuesOf(relativeName, DS_AVAS, OM_S_OBJECT);
    if (assertions.size() != 1 || !hasClass(assertions[0].value.object, DS_C_AVA)) {
        return std::nullopt;
    }

    OM_object assertion = assertions[0].value.object;
    auto types = valuesOf(assertion, DS_ATTRIBUTE_TYPE, OM_S_OBJECT_IDENTIFIER_STRING);
    auto values = valuesOf(assertion, DS_ATTRIBUTE_VALUES, OM_S_PRINTABLE_STRING);
    if (types.size() != 1 || values.size() != 1) return std::nullopt;
    for (const auto& [type, prefix] : kNamingTypes) {
        // A type outside the table gives no name at all. The first one listed has no prefix, so
        // its value stands alone, as the cell does in "/.../cell".
        if (type != dottedForm(types[0].value.string)) continue;
        return std::string(prefix).append(textOf(values[0].value.string));
    }
    return std::nullopt;
}

}  // namespace

// Each byte brings seven bits, and a set high bit says that the number goes on: 87 73 in hex is 7
// * 128 + 115 = 1011.
std::string dottedForm(OM_object_identifier identifier) {
    std::string dotted;
    uint64_t arc = 0;
    for (uint8_t byte : textOf(identifier)) {
        arc = arc << 7 | (byte & 0x7F);
        if (byte & 0x80) continue;
        if (dotted.empty()) {  // the first number holds two arcs
            // Capped at 2, because under that root the second arc may pass 39. 55 in hex is 85,
            // which gives 2 and 85 - 80 = 5, the start of 2.5.4.3.
            uint64_t root = std::min<uint64_t>(arc / 40, 2);
            dotted = std::to_string(root);
            arc -= 40 * root;
        }
        dotted.append(".").append(std::to_string(arc));
        arc = 0;
    }
    return dotted;
}

std::optional<std::string> decodeName(OM_object name) {
    if (!hasClass(name, DS_C_DS_DN)) return std::nullopt;
    std::string text = "/...";
    for (const OM_descriptor& relativeName : valuesOf(name, DS_RDNS, OM_S_OBJECT)) {
        std::optional<std::string> component = decodeComponent(relativeName.value.object);
        // One undecodable component spoils the whole name; leaving it out would name another
        // entry.
        if (!component) return std::nullopt;
        text.append("/").append(*component);
    }
    return text;
}

std::optional<Selection> decodeSelection(OM_object selection) {
    if (!hasClass(selection, DS_C_ENTRY_INFO_SELECTION)) return std::nullopt;
    auto all = valuesOf(selection, DS_ALL_ATTRIBUTES, OM_S_BOOLEAN);
    auto information = valuesOf(selection, DS_INFO_TYPE, OM_S_ENUMERATION);
    if (all.size() != 1 || information.size() != 1) return std::nullopt;

    Selection decoded{all[0].value.integer != 0,
                      information[0].value.integer == DS_TYPES_AND_VALUES};
    for (const OM_descriptor& type :
         valuesOf(selection, DS_ATTRIBUTES_SELECTED, OM_S_OBJECT_IDENTIFIER_STRING)) {
        // Keeps only the pointer and the length, so a Selection must not outlive the caller's
        // object.
        decoded.types.push_back(type.value.string);
    }
    return decoded;
}
