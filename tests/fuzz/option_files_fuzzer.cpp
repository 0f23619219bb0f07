// Any bytes as the three option files, separated by form feeds: the user's, the system's, and one
// named "rules" for INCLEXCL. A fourth piece is a name that every pattern is matched against.
#include <unistd.h>

#include <algorithm>
#include <climits>

#include "common/text.h"
#include "services/message_output.h"
#include "services/options/option_files.h"
#include "services/options/option_lists.h"
#include "services/trace_settings.h"
#include "support/files.h"
#include "support/process.h"

namespace {

// The working directory while an input is tried, so that "rules" is found.
struct Installation {
    TempDir home;
    std::string repository = buildPath("share/varn/vrcameng.txt");
    ScopedEnv installDir{"VRNI_DIR", home.path()};
    ScopedEnv userFile{"VRNI_CONFIG", home.path("vrn.opt")};
    ScopedEnv mountTable{"VARN_MOUNT_TABLE",
                         home.write("mounts", "a / ufs rw\nhost:/x /proc nfs rw\n")};
};

std::string_view takePiece(std::string_view& input) {
    std::string_view piece = slice(input, 0, input.find('\f'));
    input = slice(input, piece.size() + 1);
    return piece;
}

// TRACEFILE would write wherever the input says.
bool namesATraceFile(std::string_view input) {
    std::string text(input);
    std::transform(text.begin(), text.end(), text.begin(), upperAscii);
    return contains(text, "TRACEFI");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const Installation installation;
    std::string_view input = asText({data, size});
    if (namesATraceFile(input)) return 0;
    for (const char* name : {"vrn.opt", "vrn.sys", "rules"}) {
        installation.home.write(name, takePiece(input));
    }

    char origin[PATH_MAX];
    require(getcwd(origin, sizeof origin) && chdir(installation.home.path().c_str()) == 0, "chdir");
    trReset();
    require(poEnvVarInit() == 0 && nlinit(installation.repository.c_str(), 10, nullptr) == 0,
            "set-up");
    trBegin("trace");
    OptionPlace place;
    if (poProcUserOptions(place) == 0) poProcSysOptions(place);
    poDisplay();
    for (const IncExclEntry* entry = options.inclExclList; entry; entry = entry->next) {
        mxMatch(entry->pattern(), input, specChars);
    }

    unlink("trace");
    require(chdir(origin) == 0, "chdir");
    return 0;
}
