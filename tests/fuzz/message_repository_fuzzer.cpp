// Any bytes as what follows the control record of the message repository. Its first messages are
// formatted with inserts of every kind.
#include "services/message_output.h"
#include "services/repository_format.h"
#include "support/files.h"

namespace {

constexpr unsigned kMessagesToCache = 2;

int ignoreReport(const char* /*text*/) { return 0; }

void formatEveryWay(unsigned number) {
    const Insert inserts[] = {Text("text"), -7, 1e300, INT32_MIN, INT64_MAX, Text(nullptr)};
    char buffer[64];
    for (size_t skipped = 0; skipped < std::size(inserts); ++skipped) {
        nlvsprintf(buffer, number, Inserts(inserts).subspan(skipped));
    }
    nlvmessage(number, inserts);
    nlapimsg(number, buffer);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const TempDir directory;
    static const std::string path = directory.path("repository");
    NLS_OUT_ARRAY[kErrorHook] = ignoreReport;

    // The repository stays open from the first input on, so its file is rewritten in place.
    ControlRecord control{.dateFormat = 1, .timeFormat = 1, .numberFormat = 1};
    padText(control.magic, kRepositoryMagic);
    writeFile(path, std::string(asText(bytesOf(control))).append(asText({data, size})));
    require(nlinit(path.c_str(), kMessagesToCache, nullptr) == 0, "nlinit");

    for (unsigned number : {1, 2, 1, 3}) formatEveryWay(number);
    return 0;
}
