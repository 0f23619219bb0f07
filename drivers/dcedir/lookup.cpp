// The two lookups: whether a database is local, reached directly or behind a gateway, and which
// protocol leads to it or to an instance.
#include "names.h"
#include "objects.h"
#include "session.h"

namespace {

/// The protocol that this product's servers speak.
constexpr std::string_view kOwnProtocol = "VEKRA";

// The comparison is exact, case included, so callers pass names that are already global: a
// completed name, a locator or a route's gateway.
bool isThisInstance(const sqleds_context_handle* context, std::string_view name) {
    return name == fieldText(context->instanceName);
}

void describeAppcNode(sqlenecb& node, const AppcAddress& address) {
    node.protocol = NodeProtocol::appc;
    copyText(node.symbolicDestination, kGlobalDestination);
    copyText(node.networkId, address.networkId);
    copyText(node.partnerLu, address.partnerLu);
    copyText(node.tpName, address.tpName);
    copyText(node.modeName, address.modeName);
    node.security = address.security;
}

// What `security` means depends on `protocol`: here it holds the SOCKS code (0 for NONE, 1 for
// SOCKS), while an APPC node holds the position of NONE, SAME or PROGRAM.
void describeTcpNode(sqlenecb& node, const TcpAddress& address) {
    node.protocol = NodeProtocol::tcpip;
    copyText(node.hostName, address.hostName);
    copyText(node.serviceName, address.serviceName);
    node.security = address.socks;
}

/// Fills the node entry for the first preferred protocol that has an address; TCP/IP if none has.
int dceselectcomm(const sqleds_context_handle* context, sqlebwa* work, const sqledscb& info) {
    // Callers check hasAddress() first, so at least one protocol has been recorded when this runs.
    // The preferences only decide between the addresses that exist.
    Trace trace(Traced::selectProtocol);
    DirProtocol chosen = DirProtocol::none;
    for (DirProtocol preference : context->preferences) {
        // This relies on tcpip being the highest valid value of the enumeration. A preference
        // beyond it ends the lookup, but only if no earlier preference was usable.
        if (preference > DirProtocol::tcpip) return trace.failed(15, dirRc::kSetUpFailed);
        if (preference == DirProtocol::appc && !hasAppcAddress(info)) continue;
        if (preference == DirProtocol::tcpip && !hasTcpAddress(info)) continue;
        // A preference of none accepts whichever protocol the object listed first. With
        // preferences appc, tcpip and only a TCP/IP address, the first is skipped and the second
        // is chosen.
        chosen = preference == DirProtocol::none ? info.firstProtocol : preference;
        break;
    }
    if (chosen == DirProtocol::appc) {
        describeAppcNode(work->node, info.appc);
    } else {
        describeTcpNode(work->node, info.tcp);
    }
    copyText(work->node.nodeName, kGlobalNodeName);
    return dirRc::kOk;
}

bool speaksOwnProtocol(std::string_view list) {
    while (!list.empty()) {
        // The last name has no ';' after it, so find() gives npos and the slice runs to the end.
        // For "ABC;vek" the first pass takes "ABC", the second "vek", which abbreviates the
        // protocol's name.
        std::string_view name = slice(list, 0, list.find(';'));
        // An empty name must be ruled out first, because an empty text counts as an abbreviation
        // of any keyword.
        if (!name.empty() && abbreviates(name, kOwnProtocol)) return true;
        list = slice(list, name.size() + 1);
    }
    return false;
}

/// The database's APPC security must suit its authentication, which the route's flag then settles.
int applyGatewayRule(Authentication& authentication, bool gatewayFlag, uint8_t security,
                     sqleds_cond* cond) {
    // Indexed by the security code that dceparsecommappc stores, so the order must stay that of
    // its keyword list: NONE, SAME, PROGRAM.
    constexpr std::string_view kSecurityNames[] = {
        "SQL_CPIC_SECURITY_NONE", "SQL_CPIC_SECURITY_SAME", "SQL_CPIC_SECURITY_PROGRAM"};
    bool atServer = authentication == Authentication::server;
    if (!atServer && authentication != Authentication::client) return dirRc::kOk;
    // Server authentication needs PROGRAM and client authentication needs SAME. The condition
    // record names the security that was found, not the one required.
    if (security != (atServer ? appcSecurity::kProgram : appcSecurity::kSame)) {
        fillCondition(cond, {kSecurityNames[security]});
        return dirRc::kSecurityMismatch;
    }
    // A set flag turns both kinds into server authentication. With a clear flag, server becomes
    // routed and client stays as it is.
    if (gatewayFlag) {
        authentication = Authentication::server;
    } else if (atServer) {
        authentication = Authentication::routed;
    }
    return dirRc::kOk;
}

/// A database lookup under way.
struct Lookup {
    // The public function's trace, so that the helpers below write their probes under its number.
    // Their probe numbers must therefore differ from each other.
    Trace& trace;
    const sqleds_context_handle* context;
    sqlebwa* work;
    sqleds_cond* cond;
    DirectoryName name = {};
    DatabaseObject database = {};
};

int nameDatabase(Lookup& lookup) {
    const sqlebwa& work = *lookup.work;
    std::string_view alias = fieldText(work.databaseName);
    // A named entry brings its own directory name; otherwise the alias up to its first blank
    // serves, so "SALES   " gives "SALES". dcecompletename then makes either one global in place.
    padText(lookup.name,
            work.entryType == sqlebwa::kNamedEntry ? fieldText(work.database.directoryName)
                                                   : slice(alias, 0, alias.find(' ')),
            '\0');
    return dcecompletename(lookup.context, lookup.name);
}

/// One of this product's servers knows a database by a name of at most eight characters.
int targetNativeName(Lookup& lookup, uint8_t probe) {
    std::string_view name = lookup.database.nativeName;
    // The size must stay below the field's, which leaves room for the terminator. The directory's
    // own field is longer, since a database reached through a gateway is not held to this limit.
    if (name.size() >= sizeof lookup.work->targetName) {
        return lookup.trace.badData(probe, Reason::badNativeName, lookup.cond);
    }
    copyText(lookup.work->targetName, name);
    return dirRc::kOk;
}

/// A database without addresses of its own has those of the instance that holds it.
int borrowAddresses(Lookup& lookup) {
    DatabaseObject& database = lookup.database;
    if (database.locator[0] == '\0') {
        return lookup.trace.badData(15, Reason::databaseUnreachable, lookup.cond);
    }
    sqledscb instance = kNothingKnown;
    if (int rc = dcereadinstanceobj(lookup.context, database.locator, instance, lookup.cond)) {
        return lookup.trace.failed(20, rc);
    }
    // An instance without communication values is read successfully, so the absence of an address
    // has to be caught here.
    if (!hasAddress(instance)) {
        return lookup.trace.badData(25, Reason::instanceUnreachable, lookup.cond);
    }
    // Only the protocol and the addresses are taken over. Copying the whole record would replace
    // the database's authentication with the instance's, which is never read and stays notGiven.
    database.info.firstProtocol = instance.firstProtocol;
    if (hasAppcAddress(instance)) database.info.appc = instance.appc;
    if (hasTcpAddress(instance)) database.info.tcp = instance.tcp;
    return dirRc::kOk;
}

// The server behind the gateway gets its details through `result`, while the node entry describes
// the next hop: the database's own address if this instance is the gateway, else the gateway's.
int goThroughGateway(Lookup& lookup) {
    auto& [trace, context, work, cond, name, database] = lookup;
    sqledscb& answer = *work->result;
    // This replaces the whole answer, so it has to come before the fields that are set one by one
    // below.
    answer = database.info;
    copyText(answer.nativeName, database.nativeName);
    // The target name is the caller's own alias here, not the native name, which goes into the
    // answer instead.
    copyBytes(mutableBytesOf(work->targetName), bytesOf(work->databaseName));
    work->database.authentication = answer.authentication;

    Route route{};
    if (int rc = dcereadrouterobj(context, name, kOwnProtocol, route, cond)) {
        return trace.failed(40, rc);
    }
    copyText(answer.gatewayParameters, route.parameters);
    answer.routed = 1;
    if (int rc = applyGatewayRule(answer.authentication, route.gatewayFlag, answer.appc.security,
                                  cond)) {
        return trace.failed(42, rc);
    }
    // Repeated because applyGatewayRule may have changed the authentication since it was first
    // stored.
    work->database.authentication = answer.authentication;

    // This instance is itself the gateway, so it connects straight to the database and needs the
    // native name and the route's parameters in the work area.
    if (isThisInstance(context, route.gateway)) {
        answer.isLocal = 1;
        padText(work->nativeName, answer.nativeName, '\0');
        padText(work->gatewayParameters, answer.gatewayParameters, '\0');
        return dceselectcomm(context, work, database.info);
    }
    sqledscb gateway = kNothingKnown;
    if (int rc = dcereadinstanceobj(context, route.gateway, gateway, cond)) {
        return trace.failed(45, rc);
    }
    if (!hasAddress(gateway)) return trace.failed(50, dirRc::kGatewayUnreachable);
    return dceselectcomm(context, work, gateway);
}

int findDatabase(Lookup& lookup) {
    auto& [trace, context, work, cond, name, database] = lookup;
    if (int rc = nameDatabase(lookup)) return trace.failed(5, rc);
    if (int rc = dcereaddatabaseobj(context, name, database, cond)) return trace.failed(10, rc);

    // This comes before any look at addresses, because a database held by this very instance needs
    // none. The node entry is left unfilled in that case.
    if (database.locator[0] != '\0' && isThisInstance(context, database.locator)) {
        work->result->isLocal = 1;
        return targetNativeName(lookup, 12);
    }
    if (!hasAddress(database.info)) {
        if (int rc = borrowAddresses(lookup)) return rc;
    }
    // By now the database has an address, its own or a borrowed one, which both paths below depend
    // on.
    if (!speaksOwnProtocol(database.protocols)) return goThroughGateway(lookup);

    if (int rc = targetNativeName(lookup, 30)) return rc;
    work->database.authentication = database.info.authentication;
    return dceselectcomm(context, work, database.info);
}

}  // namespace

int sqledsdcereaddb(sqleds_context_handle* context, sqlebwa* work, sqleds_cond* cond) {
    Operation trace(Traced::lookUpDatabase);
    Lookup lookup{trace, context, work, cond};
    int rc = findDatabase(lookup);
    // Set only on success, so a failed lookup leaves `found` as the caller passed it.
    if (rc == dirRc::kOk) work->result->found = '1';
    return trace.result(rc);
}

int sqledsdcereaddbmsi(sqleds_context_handle* context, sqlebwa* work, sqleds_cond* cond) {
    Operation trace(Traced::lookUpInstance);
    // Completes the name in the caller's work area, so the caller sees the global name afterwards,
    // even if a later step fails.
    if (int rc = dcecompletename(context, work->instanceName)) return trace.failed(5, rc);
    if (isThisInstance(context, work->instanceName)) {
        work->node.protocol = NodeProtocol::local;
        return dirRc::kOk;
    }
    sqledscb instance = kNothingKnown;
    if (int rc = dcereadinstanceobj(context, work->instanceName, instance, cond)) {
        return trace.failed(10, rc);
    }
    if (!hasAddress(instance)) return trace.badData(15, Reason::instanceUnreachable, cond);
    return trace.result(dceselectcomm(context, work, instance));
}
