// The fixed sequences of CPI-C calls that open and close a conversation.
#include "common/text.h"
#include "operations.h"
#include "vek/process.h"

namespace {

// openPatiently repeats cpicopen while the failure may pass; cpicopen initialises a conversation,
// sets its program, mode, partner, characteristics and security, and allocates it last. CPI-C
// takes these settings only between CMINIT and CMALLC, so the steps cannot move outside that span.
// The first step that gives anything but kOk ends the sequence. Probe numbers run on from 1 to 29
// through the steps, so that each point in a trace belongs to one place.
constexpr int kOpenAttempts = 4;
constexpr unsigned kRetryPauseMs = 2000;

int16_t initialise(Report& report, ConversationId& id, const char* destination) {
    report.data(1, destination);
    CM_INT32 rc = CM_OK;
    CMINIT(&id, destination, &rc);
    // CMINIT gives this code for a symbolic destination name that it does not know, which is
    // reported apart from other failures.
    if (rc == CM_PROGRAM_PARAMETER_CHECK) return report.unknownDestination(2, destination);
    return rc == CM_OK ? commRc::kOk : report.callFailed(3, "cminit", rc);
}

int16_t nameProgram(Report& report, const ConversationId& id, std::string_view tpName) {
    // Without a name, the program from the destination's side information stays in force. The
    // version 2 interrupt empties the name for this purpose.
    if (tpName.empty()) return commRc::kOk;
    report.data(4, tpName);
    return report.set(5, "cmstpn", CMSTPN, id, tpName);
}

int16_t nameMode(Report& report, const ConversationId& id, const PartnerNames& names, bool global) {
    // A symbolic destination brings its own mode name from the side information; only the global
    // one needs it set.
    if (global) {
        if (int16_t rc = report.set(6, "cmsmn", CMSMN, id, fieldText(names.modeName))) return rc;
    }
    char inForce[kMaxModeName] = {};
    CM_INT32 length = 0;
    if (int16_t rc = report.call(7, "cmemn", CMEMN, &id, inForce, &length)) return rc;
    // The name is delimited by the returned length, not by a terminator, and is shown whichever
    // way it was set.
    report.data(8, slice(fieldText(inForce), 0, length));
    return commRc::kOk;
}

int16_t namePartner(Report& report, const ConversationId& id, const PartnerNames& names,
                    bool global) {
    if (global) {
        // One more than the longest name, because TextWriter keeps a terminator. "NET" and "LU1"
        // become "NET.LU1".
        char room[kMaxPartnerLuName + 1] = {};
        TextWriter name(room);
        name.append(fieldText(names.networkId)).append('.').append(fieldText(names.partnerLu));
        if (int16_t rc = report.set(9, "cmspln", CMSPLN, id, name.text())) return rc;
    }
    char inForce[kMaxPartnerLuName] = {};
    CM_INT32 length = 0;
    if (int16_t rc = report.call(10, "cmepln", CMEPLN, &id, inForce, &length)) return rc;
    std::string_view partner = slice(fieldText(inForce), 0, length);
    // Asking CPI-C for the name in force catches a destination without a partner before anything
    // is allocated.
    if (partner.empty()) return report.refused(11, commRc::kNoDestination, Reason::noPartnerLu);
    report.data(12, partner);
    return commRc::kOk;
}

// One setting call of CPI-C with its value, and the probe and name under which a failure is
// reported.
struct Characteristic {
    uint8_t probe;
    const char* call;
    void (*set)(const ConversationId*, const CM_INT32*, CM_INT32*);
    CM_INT32 value;
};

// The conversation type must come before the fill type, which CPI-C accepts only for a basic
// conversation. With sync level CM_NONE, the two SYNC_LEVEL rows mean that turning round and
// deallocating flush the data without asking for a confirmation.
constexpr Characteristic kCharacteristics[] = {
    {13, "cmsct", CMSCT, CM_BASIC_CONVERSATION},
    {14, "cmsf", CMSF, CM_FILL_BUFFER},
    {15, "cmsptr", CMSPTR, CM_PREP_TO_RECEIVE_SYNC_LEVEL},
    {16, "cmsrt", CMSRT, CM_RECEIVE_AND_WAIT},
    {17, "cmsst", CMSST, CM_BUFFER_DATA},
    {18, "cmssl", CMSSL, CM_NONE},
    {19, "cmsdt", CMSDT, CM_DEALLOCATE_SYNC_LEVEL},
};

int16_t setCharacteristics(Report& report, Conversation& conversation) {
    for (const Characteristic& row : kCharacteristics) {
        int16_t rc = report.set(row.probe, row.call, row.set, conversation.id, row.value);
        if (rc != commRc::kOk) return rc;
        // Remembers the receive type now in force, so that setReceiveType can leave out a call
        // that would change nothing.
        if (row.set == CMSRT) conversation.RECEIVE_TYPE = row.value;
    }
    return commRc::kOk;
}

// The request's security type goes to CMSCST as it is, so the two sets of values must agree.
static_assert(appcSecurity::kNone == CM_SECURITY_NONE && appcSecurity::kSame == CM_SECURITY_SAME &&
              appcSecurity::kProgram == CM_SECURITY_PROGRAM);

int16_t setSecurity(Report& report, const ConversationId& id, const cpic_conn_copy& copy) {
    CM_INT32 type = copy.securityType;
    report.data(20, type);
    if (type > CM_SECURITY_PROGRAM) {
        return report.refused(21, commRc::kBadSecurityData, Reason::badSecurityType);
    }
    // The length delimits the user id, which needs no terminator. keepCredentials has bounded it
    // to the array.
    std::string_view userId(copy.credentials.userId, copy.credentials.userIdLength);
    if (type != CM_SECURITY_NONE) {
        report.data(22, userId);
        report.data(23, bytesOf(copy.credentials.userIdLength));
    }
    if (int16_t rc = report.set(24, "xcscst", CMSCST, id, type)) return rc;
    // CM_SECURITY_SAME ends here: its user id is traced but not handed to CPI-C.
    if (type != CM_SECURITY_PROGRAM) return commRc::kOk;

    std::string_view password(copy.credentials.password, copy.credentials.passwordLength);
    if (int16_t rc = report.set(25, "xcscsp", CMSCSP, id, password)) return rc;
    return report.set(26, "xcscsu", CMSCSU, id, userId);
}

int16_t allocate(Report& report, Conversation& conversation) {
    CM_INT32 rc = CM_OK;
    CMALLC(&conversation.id, &rc);
    if (rc != CM_OK) {
        // Only this code says that the same allocation may succeed later. It becomes kTryAgain, on
        // which openPatiently starts again from CMINIT; other codes become kCallFailed at once.
        bool mayPass = rc == CM_ALLOCATE_FAILURE_RETRY;
        return report.callFailed(27, "cmallc", rc,
                                 mayPass ? commRc::kTryAgain : commRc::kCallFailed);
    }
    // A successful CMALLC gives this side the right to send, and the state kept here follows it.
    conversation.state = cstate::send;
    report.data(28, bytesOf(conversation.id));
    // The partner can start its program while the first request is being built.
    return report.call(29, "cmflus", CMFLUS, &conversation.id);
}

}  // namespace

int16_t cpicopen(Conversation& conversation, const cpic_conn_copy& copy, const PartnerNames& names,
                 Caller caller) {
    Report report(Traced::open, caller);
    // Decides whether the mode and partner come from `names` or from the side information. The
    // program name is taken from `names` in both cases.
    bool global = copy.destination == kGlobalDestination;
    if (int16_t rc = initialise(report, conversation.id, copy.destination)) return rc;
    if (int16_t rc = nameProgram(report, conversation.id, fieldText(names.tpName))) return rc;
    if (int16_t rc = nameMode(report, conversation.id, names, global)) return rc;
    if (int16_t rc = namePartner(report, conversation.id, names, global)) return rc;
    if (int16_t rc = setCharacteristics(report, conversation)) return rc;
    if (int16_t rc = setSecurity(report, conversation.id, copy)) return rc;
    return allocate(report, conversation);
}

int16_t openPatiently(Conversation& conversation, const cpic_conn_copy& copy,
                      const PartnerNames& names, Caller caller) {
    // Each attempt reports into a record of its own, so that a later success leaves the caller's
    // as it was and a failure leaves what the last attempt wrote.
    sqlcc_cond* callersRecord = caller.cond;
    sqlcc_cond attemptsRecord;
    caller.cond = &attemptsRecord;
    // Starts as kTryAgain so that the loop is entered. Success or a lasting failure ends it after
    // that attempt.
    int16_t rc = commRc::kTryAgain;
    for (int attempt = 0; attempt < kOpenAttempts && rc == commRc::kTryAgain; ++attempt) {
        attemptsRecord = *callersRecord;
        rc = cpicopen(conversation, copy, names, caller);
        if (rc == commRc::kTryAgain) sqlorest(kRetryPauseMs);
    }
    if (rc != commRc::kOk) *callersRecord = attemptsRecord;
    return rc;
}

int16_t cpicclose(const ConversationId& id, sqlcc_disc_type type, Caller caller) {
    Report report(Traced::close, caller);
    struct {
        ConversationId id;
        sqlcc_disc_type type;
    } shown{id, type};
    report.data(1, bytesOf(shown));
    // A normal end needs no setting, since cpicopen chose CM_DEALLOCATE_SYNC_LEVEL. For an abend
    // the type must be replaced before CMDEAL, and if that fails the conversation is not
    // deallocated.
    if (type == sqlcc_disc_type::abend) {
        if (int16_t rc = report.set(2, "cmsdt", CMSDT, id, CM_DEALLOCATE_ABEND)) return rc;
    }
    return report.call(3, "cmdeal", CMDEAL, &id);
}
