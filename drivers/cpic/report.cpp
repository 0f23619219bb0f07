// The three forms of the condition record.
#include "report.h"

#include <initializer_list>

#include "common/text.h"

namespace {

// The list must not be longer than the record's token array; describe passes the longest one here,
// with seven tokens.
void fill(sqlcc_cond& cond, uint16_t category, std::initializer_list<std::string_view> tokens) {
    cond.category = category;
    cond.tokenCount = tokens.size();
    size_t index = 0;
    for (std::string_view token : tokens) copyText(cond.tokens[index++], token);
}

}  // namespace

// The handle must already have its conversation block. `location` is a view and not a copy, so the
// text it points to has to outlive the Caller.
Caller::Caller(const sqlcc_comhandle* handle, sqlcc_cond* record)
    : location(fieldText(conversationBlock(handle).location)), cond(record) {}

int16_t Report::refused(uint8_t probe, int16_t outcome, Reason reason, std::string_view call) {
    error(probe, outcome);
    return describe(outcome, CM_OK, reason, call);
}

int16_t Report::callFailed(uint8_t probe, std::string_view call, CM_INT32 rc, int16_t outcome) {
    error(probe, call);
    if (rc != CM_SECURITY_NOT_VALID) return describe(outcome, rc, Reason::none, call);
    fill(*caller_.cond, sqlcc_cond::kCommunication, {"0", "NOT SPECIFIED"});
    return result(commRc::kSecurityRejected);
}

int16_t Report::unknownDestination(uint8_t probe, std::string_view destination) {
    error(probe, "cminit");
    fill(*caller_.cond, sqlcc_cond::kCommunication, {destination});
    return result(commRc::kUnknownDestination);
}

// For kWrongState with Reason::badState (112), `code` becomes "0" and `why` "0x00000070"; without
// a reason, `why` stays "*". The arrays just fit their longest texts with a terminator: 11
// characters for -2147483648 and 10 for the hexadecimal form.
int16_t Report::describe(int16_t outcome, CM_INT32 rc, Reason reason, std::string_view call) {
    char code[12];
    TextWriter(code).format("%d", rc);
    char why[11] = "*";
    if (reason != Reason::none) TextWriter(why).format("0x%8.8X", static_cast<uint32_t>(reason));

    bool partners = outcome == commRc::kPartnerError;
    fill(*caller_.cond, partners ? sqlcc_cond::kPartnerProgram : sqlcc_cond::kCommunication,
         {code, "*", why, "APPC", "CPI-C", caller_.location, call});
    return result(outcome);
}
