// The back end's trace records. Its internal failures are reported nowhere else.
#pragma once

#include <cstdint>
#include <string_view>

#include "vek/trace.h"

/// The back-end function with this trace number: `tracePoint(kFunction).error(probe, result)`
/// writes a return-code record, `TraceScope trace(tracePoint(kFunction))` its entry and exit.
constexpr TracePoint tracePoint(uint8_t function) { return {Component::backEnd, function}; }

/// An internal failure: its text and the probes of its two records.
struct SystemError {
    std::string_view text;
    uint8_t textProbe;
    uint8_t resultProbe;
};

/// Writes the failure's text and then the result of the call that failed.
inline void traceFailure(const TracePoint& point, const SystemError& error, int result) {
    point.data(error.textProbe, error.text);
    point.error(error.resultProbe, result);
}
