// Compresses and expands text and random bytes, beside compress. Both sides read a file from the
// page cache and write to /dev/null, on the same processor.
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <random>

#include "processors.h"
#include "session/lzw/lzw.h"
#include "support/files.h"
#include "support/process.h"
#include "timing.h"

namespace {

constexpr size_t kDataSize = 64'000'000;
constexpr size_t kBufferSize = 32764;
constexpr double kCompressionGoal = 1.2;
constexpr double kExpansionGoal = 1.5;

/// compress says so in its exit status when its output is the larger.
constexpr int kCompressGrew = 2;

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
    while (text.size() < kDataSize) {
        text += words[static_cast<size_t>(std::pow(words.size(), share(random))) - 1];
        text += random() % 12 == 0 ? ".\n" : " ";
    }
    return text;
}

/// Bytes that do not compress at all.
std::string makeNoise() {
    std::mt19937_64 random(2);
    std::string noise(kDataSize, '\0');
    for (size_t at = 0; at < noise.size(); at += sizeof(uint64_t)) {
        uint64_t word = random();
        memcpy(&noise[at], &word, std::min(sizeof word, noise.size() - at));
    }
    return noise;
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

void compress(const std::string& from, const std::string& to) {
    cmInitCompress(kMaxCompressBits);
    convert(cmCompressData, from, to);
}

void expand(const std::string& from, const std::string& to) {
    cmInitExpand(kMaxExpandBits);
    convert(cmExpandData, from, to);
}

/// The files of one kind of data: as it is, compressed here, and compressed with compress's magic.
struct Sample {
    const char* name;
    std::string plain;
    std::string packed;
    std::string foreign;
};

Sample prepare(const TempDir& directory, const char* name, const std::string& data) {
    Sample sample = {name, directory.write(name, data), directory.path(std::string(name) + ".lzw")};
    compress(sample.plain, sample.packed);
    std::string back = directory.path(std::string(name) + ".back");
    expand(sample.packed, back);
    require(readFile(back) == data, "the round trip");
    sample.foreign = directory.write(std::string(name) + ".Z",
                                     readFile(sample.packed).replace(0, 2, "\x1f\x9d"));
    return sample;
}

void runCompress(const std::string& arguments, const std::string& file) {
    int status = run({"sh", "-c", "compress " + arguments + " <\"$0\" >/dev/null", file}).status;
    require(status == 0 || status == kCompressGrew, "compress");
}

template <typename Ours, typename Theirs>
void compare(const char* what, const Sample& sample, double goal, Ours ours, Theirs theirs) {
    std::vector<double> rates, theirRates, ratios;
    for (int round = 0; round < kRatioRounds; ++round) {
        double ourSeconds = secondsOf(ours);
        double theirSeconds = secondsOf(theirs);
        rates.push_back(kDataSize / 1e6 / ourSeconds);
        theirRates.push_back(kDataSize / 1e6 / theirSeconds);
        ratios.push_back(theirSeconds / ourSeconds);
    }
    std::printf("%-11s of %-6s %4.0f MB/s, compress %4.0f MB/s, ratio %.2f", what, sample.name,
                median(rates), median(theirRates), median(ratios));
    printGoal(median(ratios), goal);
}

}  // namespace

int main() {
    OwnProcessors own(1);
    own.runOn(0);
    TempDir directory;
    for (const Sample& sample :
         {prepare(directory, "text", makeText()), prepare(directory, "random", makeNoise())}) {
        compare(
            "compression", sample, kCompressionGoal, [&] { compress(sample.plain, "/dev/null"); },
            [&] { runCompress("-b12", sample.plain); });
        compare(
            "expansion", sample, kExpansionGoal, [&] { expand(sample.packed, "/dev/null"); },
            [&] { runCompress("-d", sample.foreign); });
    }
    return closingLine();
}
