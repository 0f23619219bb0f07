// How a function of the driver tells its outcome: the result, the trace and the condition record.
#pragma once

#include <string_view>

#include "vek/trace.h"
#include "work_blocks.h"

/// The numbers of the driver's functions in the trace.
enum class Traced : uint8_t {
    init = 44,
    terminate = 45,
    connect = 46,
    open = 47,
    disconnect = 48,
    close = 49,
    sendOperation = 50,
    send = 51,
    receiveOperation = 52,
    receive = 53,
    interruptMira = 54,
    interruptPine = 55,
    interruptVersion2 = 56,
    getState = 57,
    reset = 58,
    getApplicationId = 59,
    putApplicationId = 60,
    getBuffer = 61,
    freeBuffer = 62,
    prepare = 95,
    prepareOperation = 96,
};

constexpr TracePoint tracePoint(Traced function) {
    return {Component::cpic, static_cast<uint8_t>(function)};
}

/// Which of the driver's own checks failed.
enum class Reason : uint32_t {
    none = 0,
    noUserId = 101,
    noPassword = 102,
    noDestination = 103,
    noPartnerLu = 105,
    badSecurityType = 106,
    badDisconnectType = 108,
    badState = 112,
    badSendType = 114,
    badReceiveType = 115,
    partnerWantsToSend = 118,
};

/// Where an operation's failures are described.
struct Caller {
    Caller(const sqlcc_comhandle* handle, sqlcc_cond* record);

    std::string_view location;
    sqlcc_cond* cond;
};

/// A traced function that can fail. Each failure writes an error record under `probe`, fills the
/// condition record, and gives the function's result.
class Report : public TraceScope {
public:
    Report(Traced traced, Caller caller, Hooks hooks = internal)
        : TraceScope(tracePoint(traced), hooks), caller_(caller) {}

    Caller caller() const { return caller_; }

    /// One of the driver's own checks failed, perhaps on what `call` reported.
    int16_t refused(uint8_t probe, int16_t outcome, Reason reason = Reason::none,
                    std::string_view call = {});

    /// A CPI-C call failed. A security rejection has its own result, whatever `outcome` is.
    int16_t callFailed(uint8_t probe, std::string_view call, CM_INT32 rc,
                       int16_t outcome = commRc::kCallFailed);

    int16_t unknownDestination(uint8_t probe, std::string_view destination);

    /// Makes a CPI-C call and gives 0 or its failure. The return code is added to the arguments.
    template <typename Call, typename... Arguments>
    int16_t call(uint8_t probe, std::string_view name, Call cpic, Arguments... arguments) {
        CM_INT32 rc = CM_OK;
        cpic(arguments..., &rc);
        return rc == CM_OK ? commRc::kOk : callFailed(probe, name, rc);
    }

    /// Sets a characteristic of a conversation through the call `cpic`.
    template <typename Call>
    int16_t set(uint8_t probe, std::string_view name, Call cpic, const ConversationId& id,
                CM_INT32 value) {
        return call(probe, name, cpic, &id, &value);
    }

    template <typename Call>
    int16_t set(uint8_t probe, std::string_view name, Call cpic, const ConversationId& id,
                std::string_view text) {
        auto length = static_cast<CM_INT32>(text.size());
        return call(probe, name, cpic, &id, text.data(), &length);
    }

private:
    int16_t describe(int16_t outcome, CM_INT32 rc, Reason reason, std::string_view call);

    Caller caller_;
};
