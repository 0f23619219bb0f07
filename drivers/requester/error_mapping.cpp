// From the result of a failed service to an SQLCODE with its tokens.
#include "requester/error_mapping.h"

#include "common/text.h"
#include "vek/sqlcodes.h"

namespace {

// Says which part of an ErrorDetail becomes message tokens. A caller may fill in more than the
// code at hand uses.
enum class Tokens { none, result, text, driverName, firstOfCondition, wholeCondition };

struct Mapping {
    int32_t result;
    int32_t code;
    Tokens tokens;
};

// Searched in two directions: sqlcpmap looks up the result, tokensOf the code. Rows that share a
// code, such as 71 and 72 with -1224, must therefore agree in their tokens, since tokensOf stops
// at the first. The row for 0 keeps a success from becoming a system error.
constexpr Mapping kCommMappings[] = {
    {0, 0, Tokens::none},
    {52, -1403, Tokens::none},
    {54, -30081, Tokens::wholeCondition},
    {60, -10003, Tokens::none},
    {71, -1224, Tokens::none},
    {72, -1224, Tokens::none},
    {85, -1403, Tokens::none},
    {91, -10013, Tokens::driverName},
    {92, -1046, Tokens::none},
    {93, -10002, Tokens::none},
    {97, -1336, Tokens::firstOfCondition},
    {98, -1337, Tokens::firstOfCondition},
    {99, -1338, Tokens::firstOfCondition},
    {139, -1245, Tokens::none},
    {147, -1460, Tokens::firstOfCondition},
};

Tokens tokensOf(int32_t code) {
    if (code == sqlcode::kSystemError) return Tokens::result;
    if (code == sqlcode::kHeapFull || code == sqlcode::kBlockTooSmall) return Tokens::text;
    for (const Mapping& mapping : kCommMappings) {
        if (mapping.code == code) return mapping.tokens;
    }
    return Tokens::none;
}

void writeTokens(TextWriter& out, Tokens tokens, const ErrorDetail& detail) {
    // The separator follows each token, the last one too, so an empty token still keeps its place.
    auto add = [&](std::string_view token) { out.append(token).append(kTokenSeparator); };
    switch (tokens) {
        case Tokens::none: break;
        // Just the low byte is shown: a result of -1 gives "255".
        case Tokens::result: out.format("%d", detail.result & 0xFF).append(kTokenSeparator); break;
        case Tokens::text: add(detail.text); break;
        case Tokens::driverName:
            add(detail.handle != nullptr ? fieldText(detail.handle->driverName) : "");
            break;
        // This case and the next read `cond` without a test, so whoever reports a code with
        // condition tokens must supply it.
        case Tokens::firstOfCondition: add(fieldText(detail.cond->tokens[0])); break;
        case Tokens::wholeCondition:
            for (const auto& token : detail.cond->tokens) add(fieldText(token));
            break;
    }
}

}  // namespace

// What is not listed becomes kSystemError. A communication result of 53 has no row, so it ends up
// there, and its number survives as the token "53". An unknown component gives kSystemError even
// for result 0.
int32_t sqlcpmap(int32_t component, int32_t result) {
    if (component == kSystemServices) {
        if (result == 0) return 0;
        if (sqlo::isOutOfMemory(result)) return sqlcode::kNoMemory;
    } else if (component == kCommunicationLayer) {
        for (const Mapping& mapping : kCommMappings) {
            if (mapping.result == result) return mapping.code;
        }
    }
    return sqlcode::kSystemError;
}

// The code alone decides which tokens are written; `detail` merely supplies them. Since sqlerrmc
// is padded, sqlerrml is what tells the tokens from the padding.
void sqlcpsca(sqlca& ca, std::string_view module, int32_t code, const ErrorDetail& detail) {
    char text[sizeof ca.sqlerrmc + 1];
    TextWriter tokens(text);
    writeTokens(tokens, tokensOf(code), detail);

    ca.sqlcode = code;
    padText(ca.sqlerrp, module, '\0');
    padText(ca.sqlerrmc, tokens.text());
    ca.sqlerrml = static_cast<int16_t>(tokens.size());
}

void reportCommFailure(sqlca& ca, std::string_view module, int16_t result,
                       const sqlcacb& connection, const sqlcc_cond& cond) {
    // Which detail is needed depends on the mapped code, so the result, the handle and the
    // condition are all passed on.
    sqlcpsca(ca, module, sqlcpmap(kCommunicationLayer, result),
             {.result = result, .handle = connection.handle, .cond = &cond});
}

sqlcp_retflags reportBadDescriptor(sqlca& ca) {
    sqlcpsca(ca, tag::kRequest, sqlcode::kBadDescriptor);
    // Unlike the reports of a service failure or a malformed reply, this one does not return
    // kHardFailure: the fault lies in the caller's descriptor, not in the connection.
    return retflag::kSqlcaSet;
}

sqlcp_retflags reportServiceFailure(sqlca& ca, std::string_view module, int result) {
    sqlcpsca(ca, module, sqlcpmap(kSystemServices, result), {.result = result});
    return retflag::kHardFailure;
}

sqlcp_retflags reportMalformedReply(sqlca& ca, std::string_view module) {
    // The form of a protocol driver's condition, with the fault in the place of the failing call.
    constexpr sqlcc_cond kMalformed{
        sqlcc_cond::kCommunication, 7, {"0", "*", "*", "*", "*", "*", "malformed reply"}};
    // The condition is local to this call, which is enough because its tokens are written out as
    // text before sqlcpsca returns.
    sqlcpsca(ca, module, sqlcode::kCommunicationError, {.cond = &kMalformed});
    return retflag::kHardFailure;
}
