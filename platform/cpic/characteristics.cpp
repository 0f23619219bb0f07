// The calls that start a conversation and set or extract its characteristics.
#include <algorithm>
#include <initializer_list>

#include "conversation.h"

namespace {

/// Sets the text that `field` picks; all texts are fixed by the allocation.
template <typename Field>
CM_INT32 setText(const ConversationId* id, const char* text, CM_INT32 length, CM_INT32 longest,
                 Field field) {
    return withConversation(id, [&](Conversation& conversation) -> CM_INT32 {
        if (conversation.state != State::initialize) return CM_PROGRAM_STATE_CHECK;
        if (length < 0 || length > longest) return CM_PROGRAM_PARAMETER_CHECK;
        field(conversation)->assign(text, length);
        return CM_OK;
    });
}

CM_INT32 extractText(const ConversationId* id, std::string SideInformation::*field, char* text,
                     CM_INT32* length) {
    return withConversation(id, [&](Conversation& conversation) {
        const std::string& value = conversation.partner.*field;
        *length = static_cast<CM_INT32>(value.copy(text, value.size()));
        return CM_OK;
    });
}

/// A characteristic with only one available value needs no field.
CM_INT32 setValue(const ConversationId* id, CM_INT32 value,
                  std::initializer_list<CM_INT32> available,
                  CM_INT32 Conversation::*field = nullptr) {
    return withConversation(id, [&](Conversation& conversation) -> CM_INT32 {
        if (std::count(available.begin(), available.end(), value) == 0) {
            return CM_PROGRAM_PARAMETER_CHECK;
        }
        if (field != nullptr) conversation.*field = value;
        return CM_OK;
    });
}

}  // namespace

void CMINIT(ConversationId* id, const char* destination, CM_INT32* rc) {
    std::string_view name = destination;
    std::optional<SideInformation> entry =
        name.empty() || name == "*GLBSD**" ? SideInformation{} : findSideInformation(name);
    if (entry) addConversation(id).partner = *entry;
    *rc = entry ? CM_OK : CM_PROGRAM_PARAMETER_CHECK;
}

void CMSTPN(const ConversationId* id, const char* name, const CM_INT32* length, CM_INT32* rc) {
    *rc = setText(id, name, *length, kMaxTpName, [](Conversation& c) { return &c.partner.tpName; });
}

void CMSMN(const ConversationId* id, const char* name, const CM_INT32* length, CM_INT32* rc) {
    *rc = setText(id, name, *length, kMaxModeName,
                  [](Conversation& c) { return &c.partner.modeName; });
}

void CMSPLN(const ConversationId* id, const char* name, const CM_INT32* length, CM_INT32* rc) {
    *rc = setText(id, name, *length, kMaxPartnerLuName,
                  [](Conversation& c) { return &c.partner.partnerLu; });
}

void CMSCSU(const ConversationId* id, const char* user, const CM_INT32* length, CM_INT32* rc) {
    *rc = setText(id, user, *length, kMaxSecurityText, [](Conversation& c) { return &c.userId; });
}

void CMSCSP(const ConversationId* id, const char* password, const CM_INT32* length, CM_INT32* rc) {
    *rc = setText(id, password, *length, kMaxSecurityText,
                  [](Conversation& c) { return &c.password; });
}

void CMEMN(const ConversationId* id, char* name, CM_INT32* length, CM_INT32* rc) {
    *rc = extractText(id, &SideInformation::modeName, name, length);
}

void CMEPLN(const ConversationId* id, char* name, CM_INT32* length, CM_INT32* rc) {
    *rc = extractText(id, &SideInformation::partnerLu, name, length);
}

void CMSCT(const ConversationId* id, const CM_INT32* conversationType, CM_INT32* rc) {
    *rc = setValue(id, *conversationType, {CM_BASIC_CONVERSATION});
}

void CMSF(const ConversationId* id, const CM_INT32* fill, CM_INT32* rc) {
    *rc = setValue(id, *fill, {CM_FILL_LL, CM_FILL_BUFFER}, &Conversation::fill);
}

void CMSPTR(const ConversationId* id, const CM_INT32* prepareToReceiveType, CM_INT32* rc) {
    *rc = setValue(id, *prepareToReceiveType, {CM_PREP_TO_RECEIVE_SYNC_LEVEL});
}

void CMSRT(const ConversationId* id, const CM_INT32* receiveType, CM_INT32* rc) {
    *rc = setValue(id, *receiveType, {CM_RECEIVE_AND_WAIT, CM_RECEIVE_IMMEDIATE},
                   &Conversation::receiveType);
}

void CMSST(const ConversationId* id, const CM_INT32* sendType, CM_INT32* rc) {
    *rc = setValue(id, *sendType, {CM_BUFFER_DATA});
}

void CMSSL(const ConversationId* id, const CM_INT32* syncLevel, CM_INT32* rc) {
    *rc = setValue(id, *syncLevel, {CM_NONE});
}

void CMSDT(const ConversationId* id, const CM_INT32* deallocateType, CM_INT32* rc) {
    *rc = setValue(id, *deallocateType, {CM_DEALLOCATE_SYNC_LEVEL, CM_DEALLOCATE_ABEND},
                   &Conversation::deallocateType);
}

void CMSCST(const ConversationId* id, const CM_INT32* securityType, CM_INT32* rc) {
    *rc = setValue(id, *securityType, {CM_SECURITY_NONE, CM_SECURITY_SAME, CM_SECURITY_PROGRAM},
                   &Conversation::securityType);
}
