// Compresses and expands 100 MB of text, beside compress. Both sides read a file from the page
// cache and write to /dev/null. The goals are 0.8 of its speed for compression and 1.0 for
// expansion.
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <random>

#include "session/lzw/lzw.h"
#include "support/files.h"
#include "support/process.h"
#include "timing.h"

namespace {

constexpr size_t kTextSize = 100'000'000;
constexpr size_t kBufferSize = 32764;
constexpr int kRounds = 3;

/// Made-up words with the letter and word frequencies of prose.
std::string makeText() {
    constexpr std::string_view kLetters = "eeeeeetttttaaaaooooiiiinnnnssshhhrrrddlluucmwfgypbvk";
    std::mt19937 random(1);
    std::vector<std::string> words(20'000);
    for (size_t rank = 0; rank < words.size(); ++rank) {
        size_t length = 2 + random() % (rank < 100 ? 3 : 8);
        while (length-- > 0) words[rank] += kLetters[random() % kLetters.size()];
    }
    std::uniform_real_distribution<double> share;
    std::string text;
    while (text.size() < kTextSize) {
        text += words[static_cast<size_t>(std::pow(words.size(), share(random))) - 1];
        text += random() % 12 == 0 ? ".\n" : " ";
    }
    return text;
}

void convert(decltype(&cmExpandData) engine, const std::string& from, const std::string& to) {
    int source = open(from.c_str(), O_RDONLY);
    int target = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    uint8_t input[kBufferSize];
    uint8_t output[kBufferSize];
    ssize_t length = 0;
    size_t produced = 0;
    for (CmStatus status = CmStatus::inputUsed; status != CmStatus::finished;) {
        if (status == CmStatus::inputUsed) {
            length = read(source, input, sizeof input);
        } else {
            require(write(target, output, produced) >= 0, to);
        }
        require(length >= 0, from);
        engine(Bytes(input, length), MutableBytes(output), produced, status);
    }
    close(source);
    close(target);
}

template <typename Work>
double bestRate(Work work) {
    return kTextSize / 1e6 / bestSecondsOf(kRounds, work);
}

template <typename Work>
void compare(const char* what, Work work, const std::string& baseline, const std::string& file) {
    double ours = bestRate(work);
    double theirs = bestRate([&] {
        require(run({"sh", "-c", baseline + " <\"$0\" >/dev/null", file}).status == 0, baseline);
    });
    std::printf("%-12s %4.0f MB/s   %-13s %4.0f MB/s   ratio %.2f\n", what, ours, baseline.c_str(),
                theirs, ours / theirs);
}

}  // namespace

int main() {
    TempDir directory;
    std::string text = directory.write("text", makeText());
    std::string packed = directory.path("packed");
    auto compressTo = [&](const std::string& target) {
        cmInitCompress(kMaxCompressBits);
        convert(cmCompressData, text, target);
    };
    auto expandTo = [&](const std::string& target) {
        cmInitExpand(kMaxExpandBits);
        convert(cmExpandData, packed, target);
    };
    compressTo(packed);
    expandTo(directory.path("back"));
    require(readFile(directory.path("back")) == readFile(text), "the round trip");
    std::string foreign = directory.write("packed.Z", readFile(packed).replace(0, 2, "\x1f\x9d"));

    compare(
        "compression", [&] { compressTo("/dev/null"); }, "compress -b12", text);
    compare(
        "expansion", [&] { expandTo("/dev/null"); }, "compress -d", foreign);
}
