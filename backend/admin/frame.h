// The steps that administrative handlers share around their call of the client library.
#pragma once

#include <cstddef>
#include <cstdint>

#include "backend/process/helpers.h"
#include "backend/process/replies.h"
#include "backend/process/state.h"
#include "backend/sql/transactions.h"

/// The front end's working directory, against which a command's file names are meant.
template <size_t kPathSize = 1025>
struct DirectoryField {
    char drive[3];
    char path[kPathSize];
    be16 chdir_failed;

    /// Changes to the directory. A failure is noted for the front end.
    bool enter() {
        if (clp_chgcurdir(drive, path) == 0) return true;
        chdir_failed = 1;
        return false;
    }
};

/// Runs `work`, which calls and replies, in the directory (if `enter`) and leaves it afterwards.
/// When the directory cannot be entered there is only the reply.
template <size_t kPathSize, typename Work>
int runInDirectory(DirectoryField<kPathSize>& directory, bool enter, const Work& work) {
    if (enter && !directory.enter()) return clp_send_cmdcb();
    return leaveDirectory(work());
}

/// Tells whether a utility command comes for the first time, so that its pointers must be set and
/// its directory entered. One that is sent again finds its pointers as they were left.
inline bool needsSetUp(uint16_t setup_flag) {
    return setup_flag != 0 && clpbGlob.cmdcb.pwprompt != 0;
}

/// Tells, after a utility's call, whether it has no further use for its extra blocks.
inline bool blocksAreSpent(uint16_t setup_flag) { return setup_flag == 0 || passwordWillBeAsked(); }

inline bool blocksArrived() { return clpbGlob.cmdcb.bpblk_flag == 1; }
inline void releaseBlocksOnReply() { clpbGlob.cmdcb.bpblk_flag = 1; }
inline void keepBlocksOnReply() { clpbGlob.cmdcb.bpblk_flag = 0; }

/// Settles a call that ended with a warning that `asksUser`, or with the wish for a password. With
/// prompting the question goes to the front end, and the result is true. Without it the call is
/// made once more, told to go on.
template <typename Call>
bool askOrContinue(bool asksUser, be16& action, uint16_t continueAction, const Call& call) {
    if (!asksUser && !passwordWillBeAsked()) return false;
    if (commandOptions().prompting != 0) return true;
    action = continueAction;
    call();
    return false;
}
