// Cuts communication and routing values into their fields.
#include "value_parsers.h"

#include <optional>

#include "failures.h"
#include "names.h"

namespace {

/// Takes the text before the next ';' off the front of `rest`; nothing when there is no ';'.
std::optional<std::string_view> cutField(std::string_view& rest) {
    // "a;b" gives "a" and leaves "b"; ";b" gives an empty field, which differs from nothing.
    // Without a ';' the rest is left untouched, which dceparsecommtcpip relies on.
    size_t separator = rest.find(';');
    if (separator == std::string_view::npos) return std::nullopt;
    std::string_view field = slice(rest, 0, separator);
    rest = slice(rest, separator + 1);
    return field;
}

/// Stores a text that is neither empty nor too long.
bool store(std::span<char> field, std::string_view text) {
    // The size must be strictly smaller, to leave room for the terminator: a field of 9 bytes
    // takes at most 8 characters.
    return !text.empty() && text.size() < field.size() && copyText(field, text);
}

/// Stores the position of a word among the keywords.
bool storeKeyword(uint8_t& code, std::string_view word,
                  std::initializer_list<std::string_view> keywords) {
    // The keyword's place in the list is the stored code, so reordering a list changes what its
    // codes mean. An unknown word leaves `code` unchanged.
    uint8_t position = 0;
    for (std::string_view keyword : keywords) {
        if (equalsIgnoringCase(word, keyword)) {
            code = position;
            return true;
        }
        ++position;
    }
    return false;
}

AddressFault faulty(Trace& trace, uint8_t probe, AddressFault fault) {
    trace.failed(probe, static_cast<int>(fault));
    return fault;
}

}  // namespace

AddressFault dceparsecommtcpip(std::string_view value, TcpAddress& address) {
    Trace trace(Traced::parseTcpip);
    // takeAddress has already checked the keyword, so it is only skipped.
    cutField(value);  // the keyword
    std::optional<std::string_view> host = cutField(value);
    if (!host) return faulty(trace, 5, AddressFault::missingSeparator);
    if (!store(address.hostName, *host)) return faulty(trace, 10, AddressFault::hostName);

    // The security field is optional. "TCPIP;h1;5000" has no further ';', so "5000" is the service
    // and the security is NONE; "TCPIP;h1;5000;SOCKS" gives SOCKS. A ';' with nothing after it is
    // a security fault.
    std::optional<std::string_view> beforeSecurity = cutField(value);
    std::string_view service = beforeSecurity.value_or(value);
    std::string_view security = beforeSecurity ? value : "NONE";
    if (!store(address.serviceName, service)) return faulty(trace, 15, AddressFault::serviceName);
    if (!storeKeyword(address.socks, security, {"NONE", "SOCKS"})) {
        return faulty(trace, 20, AddressFault::security);
    }
    return AddressFault::none;
}

AddressFault dceparsecommappc(std::string_view value, AppcAddress& address) {
    Trace trace(Traced::parseAppc);
    // The rows follow the order of the fields in the value, and each pairs its destination in
    // `address` with the fault to report.
    const struct {
        std::span<char> field;
        AddressFault fault;
    } names[] = {
        {address.networkId, AddressFault::networkId},
        {address.partnerLu, AddressFault::partnerLu},
        {address.tpName, AddressFault::tpName},
        {address.modeName, AddressFault::modeName},
    };
    if (!cutField(value)) return faulty(trace, 5, AddressFault::missingSeparator);
    for (const auto& [field, fault] : names) {
        std::optional<std::string_view> text = cutField(value);
        if (!text) return faulty(trace, 10, AddressFault::missingSeparator);
        if (!store(field, *text)) return faulty(trace, 15, fault);
    }
    // Security is what remains after the last separator and cannot be left out:
    // "APPC;N1;L1;T1;M1;SAME" stores 1. Any further ';' becomes part of the word and makes it
    // fail.
    if (!storeKeyword(address.security, value, {"NONE", "SAME", "PROGRAM"})) {
        return faulty(trace, 20, AddressFault::security);
    }
    return AddressFault::none;
}

// The fields are target, one that is skipped, protocol, flag, parameters and gateway. They are
// stored as they are read, so a failure can leave `route` partly changed.
int dceparsetargetdbinfo(std::string_view value, Route& route, sqleds_cond* cond) {
    Trace trace(Traced::parseRoute);
    std::optional<std::string_view> target = cutField(value);
    if (!target) return trace.badData(5, Reason::malformedRoute, cond);
    if (!store(route.target, *target)) return trace.badData(10, Reason::badRouteTarget, cond);

    // The result needs no check: if this separator is missing, nothing is cut and the next call
    // fails for the same reason.
    cutField(value);  // not used
    std::optional<std::string_view> protocol = cutField(value);
    if (!protocol) return trace.badData(15, Reason::malformedRoute, cond);
    if (!store(route.protocol, *protocol)) return trace.badData(20, Reason::badRouteProtocol, cond);
    // dcereadrouterobj compares the protocol exactly, so it is brought to upper case here. store()
    // has made sure that this many characters fit.
    for (char& c : std::span(route.protocol, protocol->size())) c = upperAscii(c);

    std::optional<std::string_view> flag = cutField(value);
    if (!flag) return trace.badData(25, Reason::malformedRoute, cond);
    if (flag != "0" && flag != "1") return trace.badData(30, Reason::badGatewayFlag, cond);
    route.gatewayFlag = flag == "1";

    std::optional<std::string_view> parameters = cutField(value);
    // Tested by hand rather than through store(), because the parameters may be empty.
    if (!parameters || parameters->size() >= sizeof route.parameters) {
        return trace.badData(35, Reason::malformedRoute, cond);
    }
    copyText(route.parameters, *parameters);

    // The gateway is everything after the fifth ';'. It must be global, because it is compared
    // with this instance's name and read as an entry without being completed.
    if (!value.starts_with(kGlobalRoot) || !store(route.gateway, value)) {
        return trace.badData(40, Reason::badGatewayName, cond);
    }
    return dirRc::kOk;
}
