// The process-wide state of the storage services as a new process has it: the options and the
// kind of file being read, the trace, the message repository with its cache and hooks, the local
// formats, the error log and the mount cache. For tests that link the services; a fixture that
// touches any of these holds a FreshServices first of all.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>

#include "services/files/attributes.h"
#include "services/local_format.h"
#include "services/message_output.h"
#include "services/options.h"
#include "services/options/keywords.h"
#include "services/options/option_lists.h"
#include "services/trace_settings.h"
#include "support/files.h"

inline void resetServices() {
    trForget();
    nlterm();
    std::fill(std::begin(NLS_OUT_ARRAY), std::end(NLS_OUT_ARRAY), nullptr);
    fioForgetMounts();
    poFreeLists();
    options = {};
    ValidMode = OptionSource::userFile;
    gotAllLocal = refreshLocal = false;
    nlDefaultFormats();
    nls = {};
}

/// Resets the services when the scope begins and again when it ends, and brings back the working
/// directory, which a test may have left for a directory that is gone by then.
class FreshServices {
public:
    FreshServices() : directory_(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        require(directory_ >= 0, "the working directory");
        resetServices();
    }
    FreshServices(const FreshServices&) = delete;
    ~FreshServices() {
        resetServices();
        require(fchdir(directory_) == 0, "fchdir");
        close(directory_);
    }

private:
    int directory_;
};
