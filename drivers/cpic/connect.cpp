// Connect and disconnect: the main conversation's beginning and end.
#include <algorithm>

#include "common/text.h"
#include "operations.h"

namespace {

// Connecting checks the request, keeps its names, destination and credentials in the handle's
// connection copy, and opens the main conversation from them; disconnecting closes that
// conversation by its id. The copy outlives the call, because an interrupt later opens a
// conversation of its own from it. A connect that is refused for its credentials has already
// changed the destination in the copy.
constexpr uint32_t kLongestCredential = 8;

PartnerNames namesOf(const sqlenecb& node) {
    PartnerNames names{};
    copyText(names.tpName, fieldText(node.tpName));
    copyText(names.networkId, fieldText(node.networkId));
    copyText(names.partnerLu, fieldText(node.partnerLu));
    copyText(names.modeName, fieldText(node.modeName));
    return names;
}

// Checks just the lengths that the type uses: none for kNone, the user id for the others, and the
// password as well for kProgram. With kSame, a user id of 8 characters passes and one of 9 gives
// kUserIdTooLong, whatever the password's length. setSecurity later refuses a type above kProgram.
int16_t checkCredentials(Report& report, uint16_t type, const sqlcc_security& given) {
    if (type == appcSecurity::kNone) return commRc::kOk;
    if (given.userIdLength == 0) {
        return report.refused(2, commRc::kBadSecurityData, Reason::noUserId);
    }
    if (given.userIdLength > kLongestCredential) return report.refused(3, commRc::kUserIdTooLong);

    if (type != appcSecurity::kProgram) return commRc::kOk;
    if (given.passwordLength == 0) {
        return report.refused(4, commRc::kBadSecurityData, Reason::noPassword);
    }
    if (given.passwordLength > kLongestCredential) {
        return report.refused(5, commRc::kPasswordTooLong);
    }
    return commRc::kOk;
}

/// A length that the security type does not use has not been checked, and is bounded here.
void keepCredentials(sqlcc_security& kept, const sqlcc_security& given) {
    kept = given;
    // setSecurity builds text views from these lengths, so they must not exceed the arrays.
    kept.userIdLength = std::min<uint32_t>(given.userIdLength, sizeof kept.userId);
    kept.passwordLength = std::min<uint32_t>(given.passwordLength, sizeof kept.password);
}

}  // namespace

int16_t sqlcccpicconnr(const sqlcc_connect* request, sqlcc_comhandle* handle, sqlcc_cond* cond) {
    Report report(Traced::connect, {handle, cond});
    const sqlenecb& node = *request->node;
    std::string_view destination =
        slice(fieldText(node.symbolicDestination), 0, kMaxDestinationName);
    if (destination.empty()) {
        return report.refused(1, commRc::kNoDestination, Reason::noDestination);
    }

    cpic_conn_copy& copy = connectionCopy(handle);
    PartnerNames names = namesOf(node);
    // Only the global destination takes its partner from these names. For another one the kept
    // names stay as they were.
    if (destination == kGlobalDestination) copy.names = names;
    copyText(copy.destination, trimRight(destination));

    if (int16_t rc = checkCredentials(report, node.security, *request->security)) return rc;
    copy.securityType = node.security;
    keepCredentials(copy.credentials, *request->security);
    report.data(6, bytesOf(node));

    Conversation& conversation = conversationBlock(handle).main;
    // cpicopen writes the new id straight into the conversation, so the old one is saved here and
    // put back if the open fails.
    ConversationId previous = conversation.id;
    int16_t rc = openPatiently(conversation, copy, names, report.caller());
    if (rc == commRc::kOk) return rc;

    conversation.id = previous;
    // kTryAgain is a signal between the open procedures. Once the attempts are used up, the caller
    // gets kCallFailed.
    if (rc == commRc::kTryAgain) rc = commRc::kCallFailed;
    report.error(7, rc);
    return report.result(rc);
}

int16_t sqlcccpicdisc(sqlcc_comhandle* handle, sqlcc_cond* cond) {
    Report report(Traced::disconnect, {handle, cond});
    sqlcc_disc_type type = handle->disconnectType;
    if (type != sqlcc_disc_type::normal && type != sqlcc_disc_type::abend) {
        return report.refused(1, commRc::kBadDisconnectType, Reason::badDisconnectType);
    }
    return report.result(cpicclose(conversationBlock(handle).main.id, type, report.caller()));
}
