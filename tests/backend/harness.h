// Runs commands through the back end's own command cycle and dispatch table within the test's
// process. The queues are replaced by lists, and the allocator is watched.
#pragma once

#include <gtest/gtest.h>

#include <csignal>

#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "backend/process/state.h"
#include "command_image.h"
#include "statement_double.h"

/// What the back end did with one command.
struct Exchange {
    int result;  ///< of the handler
    std::vector<Sent> sent;

    /// The last reply, its SQLCODE and its parameter area.
    Image reply() const;
    int32_t sqlcode() const { return reply().get32(at::kSqlcode); }
    Image parm() const { return Image(std::string_view(reply().bytes).substr(at::kParm)); }

    /// The texts of the lines, without the closing one.
    std::string text() const;
    std::string transcript() const { return transcriptOf(sent); }
};

/// Sends a command block and its extra blocks (each a whole message), and serves them.
Exchange serve(const Image& command, const std::vector<std::string>& messages = {});

/// Runs one command. `payloads` travel as its extra blocks, from descriptor 0 on.
Exchange runCommand(int code, const Image& parm = Image(),
                    const std::vector<std::string>& payloads = {}, int pwprompt = 0);

struct QueueDouble {
    /// What the back end will read, from whichever queue. When it is empty, reads fail.
    std::deque<std::string> input;
    std::vector<Sent> output;
    /// Called before each write; a result other than 0 is that write's failure.
    std::function<int()> beforeWrite;
    std::vector<unsigned> pauses;
};
inline QueueDouble queues;
void resetQueues();

struct AllocatorWatch {
    int live = 0;
    std::vector<size_t> sizes;  ///< of each block allocated, in turn
    /// How many allocations succeed before one fails; negative: all.
    int failAfter = -1;
    /// Releases report a failure, although they do their work.
    bool releasesFail = false;
    /// How many releases succeed before one fails and leaves its block; negative: all.
    int failReleaseAfter = -1;
    /// The live blocks that were allocated before such a failure, for the test to clean up.
    std::set<void*> blocks;
};
inline AllocatorWatch allocations;
/// Forgets the watch; blocks that a failed release left behind are released.
void resetAllocations();

/// A back end after its start-up, with every command option off. Each test starts with fresh
/// doubles and leaves none that still reaches into its own variables.
class BackEndTest : public testing::Test {
protected:
    BackEndTest();
    void TearDown() override;

    static CommandOptions& options() { return clpbGlob.clp_rqmsg.cmdopt; }

private:
    /// How the process handled each signal before the test, for the back end installs its own.
    struct sigaction dispositions_[NSIG] = {};
};
