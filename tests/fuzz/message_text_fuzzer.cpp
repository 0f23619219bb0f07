// Any bytes as the text of a repository message, given inserts of every kind.
#include "services/message_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Insert inserts[] = {Text("text"), -7, 1e300, INT32_MIN, INT64_MAX, Text(nullptr)};
    char buffer[64];
    for (size_t skipped = 0; skipped < std::size(inserts); ++skipped) {
        TextWriter output(buffer);
        nlOrderInsert(output, asText({data, size}), Inserts(inserts).subspan(skipped));
        appendWording(output, asText({data, size}));
    }
    return 0;
}
