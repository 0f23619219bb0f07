// Reads database, instance and routing objects and checks their attributes.
#include "objects.h"

#include "attributes.h"
#include "failures.h"
#include "identifiers.h"
#include "names.h"

namespace {

// These two codes stay within this file: readAddresses turns the first into success and the second
// into the reason that fits the object.
constexpr int kNoAddress = 10;
constexpr int kBadAddress = 11;

constexpr size_t kLongestAddress = 510;
constexpr size_t kLongestRoute = 1280;
constexpr std::string_view kOtherDatabases = "*OTHERDBS";

/// An object that is being read and checked.
struct Reading {
    // open() must succeed before the other members are used, since they all search the entry that
    // it reads.
    Trace& trace;
    sqleds_cond* cond;
    HeldObject entry{};

    /// The reason's number is also its probe.
    int bad(Reason reason) const {
        return trace.badData(static_cast<uint8_t>(reason), reason, cond);
    }

    /// Finds an attribute that must be there.
    int require(OM_object_identifier type, Values& values, Reason absent) const {
        int rc = dcesearchattrvalue(entry.object, type, values, cond);
        // Only absence becomes a data error with the given reason; success and failed calls pass
        // through with their own codes.
        return rc == kAttributeAbsent ? bad(absent) : trace.result(rc);
    }

    /// Copies the first value of an attribute that must be there.
    int require(OM_object_identifier type, std::span<char> text, Reason absent,
                Reason unusable) const {
        Values values;
        if (int rc = require(type, values, absent)) return rc;
        return dcegetattrvalue(text, values, 0) == 0 ? dirRc::kOk : bad(unusable);
    }

    /// Reads the entry, which must be of the given type.
    int open(const sqleds_context_handle* context, std::string_view name, std::string_view wanted,
             Reason otherType) {
        if (int rc = dcereaddirentry(context, name, entry, cond)) return trace.failed(5, rc);
        // Room for one letter and its terminator, which is all that the object types "D", "L" and
        // "R" need.
        char type[2];
        if (int rc = require(DS_A_DB_Object_Type, type, otherType, otherType)) return rc;
        return equalsIgnoringCase(type, wanted) ? dirRc::kOk : bad(otherType);
    }
};

/// Takes a communication value, unless one of its protocol has been taken. False for a bad one.
bool takeAddress(std::string_view value, sqledscb& info) {
    size_t separator = value.find(';');
    if (separator == std::string_view::npos) return false;
    std::string_view keyword = slice(value, 0, separator);
    bool isTcp = abbreviates(keyword, "TCPIP");
    if (!isTcp && !abbreviates(keyword, "APPC")) return false;
    // A second value for a protocol already known is skipped without being parsed, so the first
    // one counts and a malformed repeat does no harm.
    if (isTcp ? hasTcpAddress(info) : hasAppcAddress(info)) return true;

    // Must run before the address is parsed and only for the first value: with an APPC value
    // followed by a TCP/IP one, firstProtocol stays appc. dceselectcomm uses it for a preference
    // of none.
    if (!hasAddress(info)) info.firstProtocol = isTcp ? DirProtocol::tcpip : DirProtocol::appc;
    AddressFault fault =
        isTcp ? dceparsecommtcpip(value, info.tcp) : dceparsecommappc(value, info.appc);
    return fault == AddressFault::none;
}

/// Gives 0, kNoAddress, kBadAddress or dirRc::kCallFailed.
int dcegetcomminfo(OM_object entry, sqledscb& info, sqleds_cond* cond) {
    Trace trace(Traced::readCommunication);
    Values values;
    if (int rc = dcesearchattrvalue(entry, DS_A_DB_Communication_Protocol, values, cond)) {
        return trace.result(rc == kAttributeAbsent ? kNoAddress : rc);
    }
    // Stops as soon as both addresses are known, so any values after that are neither read nor
    // checked.
    for (uint32_t i = 0; i < values.count && !(hasTcpAddress(info) && hasAppcAddress(info)); ++i) {
        char value[kLongestAddress + 1];
        if (dcegetattrvalue(value, values, i) != 0) return trace.failed(5, kBadAddress);
        if (!takeAddress(value, info)) return trace.failed(10, kBadAddress);
    }
    // Reached without an address only if the attribute exists but holds no values, which counts as
    // bad rather than absent.
    return hasAddress(info) ? dirRc::kOk : trace.failed(15, kBadAddress);
}

// A missing attribute is success here and leaves `info` without an address; callers that need one
// test hasAddress(). On failure `info` may be partly filled.
int readAddresses(const Reading& object, sqledscb& info, Reason badAddress) {
    int rc = dcegetcomminfo(object.entry.object, info, object.cond);
    if (rc == kBadAddress) return object.bad(badAddress);
    return object.trace.result(rc == kNoAddress ? dirRc::kOk : rc);
}

int readAuthentication(const Reading& object, sqledscb& info) {
    // Both accepted words have six letters, so this size fits either with its terminator. Unlike
    // protocol keywords, they must be given in full, in any case.
    char word[sizeof "SERVER"];
    if (int rc = object.require(DS_A_DB_Authentication, word, Reason::noAuthentication,
                                Reason::badAuthentication)) {
        return rc;
    }
    bool atServer = equalsIgnoringCase(word, "SERVER");
    if (!atServer && !equalsIgnoringCase(word, "CLIENT")) {
        return object.bad(Reason::badAuthentication);
    }
    info.authentication = atServer ? Authentication::server : Authentication::client;
    return dirRc::kOk;
}

int readLocator(const Reading& object, DirectoryName& locator) {
    Values values;
    int rc =
        dcesearchattrvalue(object.entry.object, DS_A_DB_Database_Locator_Name, values, object.cond);
    // The locator is optional: when absent, the caller's field keeps its initial empty text, which
    // findDatabase and borrowAddresses test for.
    if (rc != 0) return object.trace.result(rc == kAttributeAbsent ? dirRc::kOk : rc);
    // The locator must already be global, because it is compared with this instance's name and
    // used to read an entry without passing through dcecompletename.
    if (dcegetattrvalue(locator, values, 0) != 0 || !fieldText(locator).starts_with(kGlobalRoot)) {
        return object.bad(Reason::badLocator);
    }
    return dirRc::kOk;
}

int readProtocols(const Reading& object, ProtocolText& protocols) {
    Values values;
    if (int rc = object.require(DS_A_DB_Database_Protocol, values, Reason::badProtocolList)) {
        return rc;
    }
    // Joins the values into the form that speaksOwnProtocol takes apart again: "ABC" and "VEKRA"
    // become "ABC;VEKRA". A list too long for the field is an error, not cut short.
    TextWriter list(protocols);
    for (uint32_t i = 0; i < values.count; ++i) {
        ProtocolText name;
        if (i > 0) list.append(';');
        if (dcegetattrvalue(name, values, i) != 0 || !list.append(name).ok()) {
            return object.bad(Reason::badProtocolList);
        }
    }
    return dirRc::kOk;
}

}  // namespace

int dcereaddatabaseobj(const sqleds_context_handle* context, std::string_view name,
                       DatabaseObject& database, sqleds_cond* cond) {
    Trace trace(Traced::readDatabase);
    Reading object{trace, cond};
    // The type is checked before anything else, so an entry of another kind is reported as such
    // and not as a database with missing attributes. The order of the later steps decides which of
    // several problems is reported.
    if (int rc = object.open(context, name, "D", Reason::notADatabase)) return rc;
    if (int rc = object.require(DS_A_DB_Native_Database_Name, database.nativeName,
                                Reason::badNativeName, Reason::badNativeName)) {
        return rc;
    }
    if (int rc = readAuthentication(object, database.info)) return rc;
    if (int rc = readAddresses(object, database.info, Reason::badDatabaseAddress)) return rc;
    if (int rc = readLocator(object, database.locator)) return rc;
    return readProtocols(object, database.protocols);
}

int dcereadinstanceobj(const sqleds_context_handle* context, std::string_view name, sqledscb& info,
                       sqleds_cond* cond) {
    Trace trace(Traced::readInstance);
    Reading object{trace, cond};
    // Authentication is not read for an instance, so that field keeps whatever the caller put
    // there.
    if (int rc = object.open(context, name, "L", Reason::notAnInstance)) return rc;
    return readAddresses(object, info, Reason::badInstanceAddress);
}

int dcereadrouterobj(const sqleds_context_handle* context, std::string_view database,
                     std::string_view protocol, Route& route, sqleds_cond* cond) {
    Trace trace(Traced::readRouter);
    Reading object{trace, cond};
    if (int rc = object.open(context, fieldText(context->routerName), "R", Reason::notARouter)) {
        return rc;
    }
    Values values;
    if (int rc = object.require(DS_A_DB_Target_Database_Info, values, Reason::noRoutes)) return rc;

    // Two passes over the same values let a route for the named database win over the general one,
    // even if the general one is listed first.
    for (bool byName : {true, false}) {
        for (uint32_t i = 0; i < values.count; ++i) {
            char value[kLongestRoute + 1];
            if (dcegetattrvalue(value, values, i) != 0) return object.bad(Reason::malformedRoute);
            // The parser has already filled the condition record, so only the trace is added here.
            // A malformed value ends the search even if a later one would match.
            if (int rc = dceparsetargetdbinfo(value, route, cond)) return trace.failed(15, rc);
            // A database name must match exactly, while the word for all others may be in any
            // case. `route` is overwritten by each value and holds the matching one on return.
            bool targeted = byName ? route.target == database
                                   : equalsIgnoringCase(route.target, kOtherDatabases);
            // The parser stores the protocol in upper case and this comparison is exact, so
            // callers must pass theirs in upper case and in full.
            if (targeted && route.protocol == protocol) return dirRc::kOk;
        }
    }
    return object.bad(Reason::noMatchingRoute);
}
