// The trace facility and the error log.
//
// VEK_TRACE names the trace file and switches tracing on; VEK_TRACE_EVENTS (a number such as 0x10)
// narrows it. The error log is the file that VEK_LOG names; its records also go to the trace.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/bytes.h"
#include "common/endian.h"

/// The kinds of data record, and the event bit that switches each on.
struct TraceKind {
    uint8_t code;
    uint32_t event;
};
inline constexpr TraceKind kTraceError{0x04, 0x10};
inline constexpr TraceKind kTraceSqlca{0x19, 0x400};
inline constexpr TraceKind kTraceData{0x23, 0x2000};

enum class Component : uint8_t { requester = 3, backEnd = 41, cpic = 43, directory = 79 };

constexpr uint32_t sqlt_probe_id(uint8_t kind, Component component, uint8_t function,
                                 uint8_t probe) {
    return uint32_t{kind} << 24 | static_cast<uint32_t>(component) << 16 | function << 8 | probe;
}

extern "C" {

/// Reads the trace settings anew. The other calls do so by themselves the first time.
void sqltinit();

/// The event mask; 0 when tracing is off.
uint32_t _sqltevents();

/// Notes the identifier by which the server knows this connection.
void _sqltspid(uint32_t partner);

/// Entry and exit of an internal function (fnc) and of a component's interface (cei).
void sqltEntr_fnc(Component component, int function);
void sqltRet_fnc(Component component, int function, int32_t result);
void sqltEntr_cei(Component component, int function);
void sqltRet_cei(Component component, int function, int32_t result);

/// One data record.
void sqltData(uint32_t probeId, size_t size, const void* data);

/// Records a signal in the trace.
void sqlo_trce(int signal, int code, void* context);

/// Logs a failed system service.
void sqlt_logerr_zrc(Component component, int function, int probe, int result, int severity);

/// Logs a first failure: a message number and its tokens, each followed by 0xFF.
void sqltfast2(Component component, int function, int probe, int code, std::string_view tokens);

}  // extern "C"

/// A traced function: writes its data records when their event bit is on.
struct TracePoint {
    Component component;
    uint8_t function;

    void record(TraceKind kind, uint8_t probe, Bytes bytes) const {
        if ((_sqltevents() & kind.event) == 0) return;
        sqltData(sqlt_probe_id(kind.code, component, function, probe), bytes.size(), bytes.data());
    }

    void error(uint8_t probe, Bytes bytes = {}) const { record(kTraceError, probe, bytes); }
    void error(uint8_t probe, std::string_view text) const { error(probe, asBytes(text)); }
    void error(uint8_t probe, int32_t result) const { error(probe, bytesOf(sbe32(result))); }

    void data(uint8_t probe, Bytes bytes) const { record(kTraceData, probe, bytes); }
    void data(uint8_t probe, std::string_view text) const { data(probe, asBytes(text)); }
    void data(uint8_t probe, int32_t value) const { data(probe, bytesOf(sbe32(value))); }
};

/// Writes a function's entry record now and its exit record at the end of the scope:
///
///     TraceScope trace({Component::cpic, kConnect});
///     if (failed) return trace.result(kNoMemory);
class TraceScope : public TracePoint {
public:
    enum Hooks { internal, interface, exitOnly };

    explicit TraceScope(TracePoint point, Hooks hooks = internal)
        : TracePoint(point), hooks_(hooks), on_(_sqltevents() != 0) {
        if (!on_ || hooks_ == exitOnly) return;
        (hooks_ == interface ? sqltEntr_cei : sqltEntr_fnc)(component, function);
    }
    TraceScope(const TraceScope&) = delete;
    ~TraceScope() {
        if (on_) (hooks_ == interface ? sqltRet_cei : sqltRet_fnc)(component, function, result_);
    }

    /// Notes the result for the exit record and hands it back.
    template <typename Result>
    Result result(Result value) {
        result_ = static_cast<int32_t>(value);
        return value;
    }

private:
    Hooks hooks_;
    bool on_;
    int32_t result_ = 0;
};
