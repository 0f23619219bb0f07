// The trusted agent for tests and benchmarks: installing it in a temporary directory, and seeing
// what it and the library have left behind.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

#include "support/files.h"

/// True when this process is root, or has become root of a user namespace of its own.
bool becomeRoot();

inline constexpr char kNeedsRoot[] =
    "the agent must be root's; this needs root or a user namespace";

/// Puts a set-user-id `zaduzerav` into the directory: the stand-in, or a program with this content.
std::string installAgent(const TempDir& directory);
std::string installAgent(const TempDir& directory, std::string_view content);

/// What a client and its agent share.
struct AgentTraces {
    int segmentId;
    int semaphoreId;
    pid_t agentPid;

    /// True when the segment and the semaphores are removed.
    bool gone() const;
};

/// Looks for the segment that the process has made.
std::optional<AgentTraces> findAgent(pid_t client);

/// True when this process has neither a segment nor, if it started `known`, any part of that.
bool nothingLeft(const std::optional<AgentTraces>& known = std::nullopt);
