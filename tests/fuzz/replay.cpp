// Feeds every file of one directory to a fuzz target, in place of libFuzzer's main function.
#include <cstdio>
#include <vector>

#include "support/files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    int replayed = 0;
    for (const std::string& name : listDirectory(argv[1])) {
        std::printf("%s\n", name.c_str());
        std::fflush(stdout);
        // A block of the exact size lets the sanitizer see a read past the input.
        std::string content = readFile(argv[1] + ("/" + name));
        std::vector<uint8_t> input(content.begin(), content.end());
        LLVMFuzzerTestOneInput(input.data(), input.size());
        ++replayed;
    }
    return replayed > 0 ? 0 : 1;
}
