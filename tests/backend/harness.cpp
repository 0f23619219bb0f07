/*
 * Stands in for the queue and memory services while the tests drive the back end's command cycle
 * in their own process. serve lays a command and its blocks into queues.input, serveCommand draws
 * them out through the read double, and what the write double appends to queues.output becomes the
 * Exchange. The memory wrappers pass calls on to the real functions, but count blocks, spoil new
 * memory and fail on request. These parts meet in the globals queues, allocations and clpbGlob,
 * which TearDown puts back after a test.
 */
#include "harness.h"

#include <dlfcn.h>
#include <unistd.h>

#include "backend/process/extra_blocks.h"
#include "backend/process/request_loop.h"
#include "backend/process/startup.h"
#include "backend/sql/cursor_table.h"
#include "support/files.h"
#include "vek/memory.h"

namespace {

/// A new block starts with bytes that show when they are taken for data.
constexpr int kUninitialised = 0x77;
// Limits the filling, so that large blocks stay cheap to allocate.
constexpr size_t kBytesSpoiled = 1024;

// The first argument serves only to deduce the function's type. RTLD_NEXT skips the wrapper in
// this file, which would otherwise call itself.
template <typename Function>
Function* real(Function*, const char* name) {
    return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

// Counts down and fails once: from 1, the first call succeeds and leaves 0, the second fails and
// leaves -1, and later calls succeed again.
bool allocationFails() { return allocations.failAfter >= 0 && allocations.failAfter-- == 0; }

}  // namespace

int sqlorque2(sqlo_que_desc*, sqlo_msg_hdr* message, int, int) {
    if (queues.input.empty()) return sqlo::kSystemFailure;
    MutableBytes room(reinterpret_cast<uint8_t*>(message), sizeof *message + message->length);
    message->length = copyBytes(room, asBytes(queues.input.front())) - sizeof *message;
    queues.input.pop_front();
    return 0;
}

int sqlowque(sqlo_que_desc*, const sqlo_msg_hdr* message, int) {
    // A write that fails returns before the message is stored, so output holds successful writes
    // only.
    if (int failure = queues.beforeWrite ? queues.beforeWrite() : 0) return failure;
    queues.output.emplace_back(*message);
    return 0;
}

void sqlorest(unsigned milliseconds) { queues.pauses.push_back(milliseconds); }

int sqlogmblk(sqlo_pool pool, size_t size, unsigned flags, void** block) {
    *block = nullptr;
    if (allocationFails()) return sqlo::kNoMemory;
    int result = real(sqlogmblk, "sqlogmblk")(pool, size, flags, block);
    if (result != 0) return result;
    memset(*block, kUninitialised, std::min(size, kBytesSpoiled));
    // Blocks are remembered just for tests that plan a failed release, since that is what leaves
    // one behind.
    if (allocations.failReleaseAfter >= 0) allocations.blocks.insert(*block);
    allocations.sizes.push_back(size);
    ++allocations.live;
    return 0;
}

int sqloreallocblk(sqlo_pool pool, size_t size, void** block) {
    // Draws on the same countdown as new blocks, but leaves live and sizes alone.
    if (allocationFails()) return sqlo::kNoMemory;
    return real(sqloreallocblk, "sqloreallocblk")(pool, size, block);
}

int sqlofmblk(sqlo_pool pool, void* block) {
    if (allocations.failReleaseAfter >= 0 && allocations.failReleaseAfter-- == 0) {
        return sqlo::kBadArgument;
    }
    // A block that is released here must leave the set, or resetAllocations would release it a
    // second time.
    allocations.blocks.erase(block);
    int result = real(sqlofmblk, "sqlofmblk")(pool, block);
    // Subtracts 1 for a release that succeeded and 0 otherwise.
    allocations.live -= result == 0;
    return allocations.releasesFail ? sqlo::kBadArgument : result;
}

void resetQueues() { queues = {}; }

void resetAllocations() {
    for (void* block : allocations.blocks) real(sqlofmblk, "sqlofmblk")(nullptr, block);
    allocations = {};
}

Image Exchange::reply() const {
    for (auto message = sent.rbegin(); message != sent.rend(); ++message) {
        if (message->isReply()) return message->image;
    }
    ADD_FAILURE() << "no reply";
    // An empty image of full size lets the caller go on reading fields after the failure has been
    // recorded.
    return Image(at::kEnd);
}

std::string Exchange::text() const {
    std::string all;
    for (const Sent& message : sent) {
        if (!message.isReply() && message.lastline() == 0) all += message.text();
    }
    return all;
}

Exchange serve(const Image& command, const std::vector<std::string>& messages) {
    // assign replaces what an earlier command left unread, so the command itself can only be put
    // in front afterwards.
    queues.input.assign(messages.begin(), messages.end());
    queues.input.push_front(command.bytes);
    queues.output.clear();
    int result = -1;
    serveCommand(result);
    return {result, queues.output};
}

Exchange runCommand(int code, const Image& parm, const std::vector<std::string>& payloads,
                    int pwprompt) {
    Image command = commandImage(code, parm).put32(at::kPwprompt, pwprompt);
    std::vector<std::string> messages;
    messages.reserve(payloads.size());
    for (const std::string& payload : payloads) {
        // The number of messages so far is the descriptor's index: 0 for the first payload, 1 for
        // the second.
        messages.push_back(announceBlock(command, messages.size(), payload));
    }
    return serve(command, messages);
}

BackEndTest::BackEndTest() {
    resetQueues();
    resetAllocations();
    resetStatements();
    ScopedEnv codepage("VEK_CODEPAGE", "819");
    ScopedEnv decimalPoint("VEK_DECIMAL_POINT", ".");
    // The two settings last until the constructor returns, so the initialisation has to happen
    // within it.
    clp_fpbp_init();
    // The test's own process poses as the front end, so a check whether that one still runs finds
    // it alive.
    clpbGlob.clp_rqmsg.fp_pid = getpid();
    for (int number = 1; number < NSIG; ++number) {
        sigaction(number, nullptr, &dispositions_[number]);
    }
}

void BackEndTest::TearDown() {
    // The signals go back first, so that a fault in what follows is reported as one.
    for (int number = 1; number < NSIG; ++number) {
        sigaction(number, &dispositions_[number], nullptr);
    }
    // What the back end still holds goes back, and it is left as a new process finds it.
    allocations.failAfter = allocations.failReleaseAfter = -1;
    allocations.releasesFail = false;
    releaseKeptBlocks();
    for (int slot = 0; slot < kAllCursors; ++slot) freeCursorSlot(slot);
    clpbGlob = {};
    resetQueues();
    resetAllocations();
    resetStatements();
}
