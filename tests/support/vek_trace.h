// Switches libvek's trace on into a file for the length of a scope.
#pragma once

#include <optional>
#include <string>

#include "support/files.h"
#include "vek/trace.h"

/// Traces into `path` until the end of the scope, after which the settings are read anew without
/// it, so that the trace is off again for what follows.
class ScopedTrace {
public:
    explicit ScopedTrace(const std::string& path) : file_(std::in_place, "VEK_TRACE", path) {
        sqltinit();
    }
    ScopedTrace(const ScopedTrace&) = delete;
    ~ScopedTrace() {
        file_.reset();
        sqltinit();
    }

private:
    std::optional<ScopedEnv> file_;
};
