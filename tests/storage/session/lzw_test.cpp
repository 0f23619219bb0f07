// The LZW stream, checked against gzip and compress, whose own differs in the two magic bytes only.
#include <gtest/gtest.h>

#include <random>

#include "support/hex.h"
#include "support/lzw_streams.h"
#include "support/new_process.h"
#include "support/process.h"

namespace {

constexpr size_t kRoomy = 32764;

std::string compress(std::string_view data, int bits = 12, size_t in = kRoomy,
                     size_t out = kRoomy) {
    EXPECT_EQ(cmInitCompress(bits), 0);
    Pumped pumped = pump(cmCompressData, data, in, out);
    EXPECT_EQ(pumped.result, 121);
    return pumped.bytes;
}

Pumped expand(std::string_view stream, int bits = 16, size_t in = kRoomy, size_t out = kRoomy) {
    EXPECT_EQ(cmInitExpand(bits), 0);
    return pump(cmExpandData, stream, in, out);
}

/// Stretches of letters, noise and zeroes in turn. The changes make compress clear its table.
std::string sample(size_t size) {
    std::mt19937 random(7);
    std::string data;
    for (size_t i = 0; i < size; ++i) {
        size_t stretch = i * 7 / size % 3;
        data += stretch == 0 ? "etaoin s"[random() % 8] : stretch == 1 ? char(random()) : '\0';
    }
    return data;
}

TEST(Lzw, SmallStreamsAreExact) {
    EXPECT_EQ(compress(""), "");
    EXPECT_EQ(toHex(compress("ABA")), "f1d98c41840401");
    EXPECT_EQ(toHex(compress("A", 1)), "f1d9894100");
    EXPECT_EQ(toHex(compress("AAA", 99)), "f1d98c410202");
    EXPECT_EQ(expand(fromHex("f1d98c 410202")).bytes, "AAA");
}

TEST(Lzw, OutsideToolsReadWhatIsCompressed) {
    std::string data = sample(200'000);
    for (int bits = 9; bits <= 12; ++bits) {
        SCOPED_TRACE(bits);
        std::string stream = compress(data, bits);
        EXPECT_TRUE(expand(stream).bytes == data);
        stream.replace(0, 2, "\x1f\x9d");
        EXPECT_TRUE(run({"gzip", "-d"}, stream).out == data);
        EXPECT_TRUE(run({"compress", "-d"}, stream).out == data);
    }
}

// Until its table is full, compress writes the very same stream. A string that the table fails to
// find would still expand, so only this shows it.
TEST(Lzw, WhatIsCompressedIsWhatCompressWritesUntilTheTableIsFull) {
    std::mt19937 random(5);
    std::string noise;
    while (noise.size() < 3000) noise += char(random());
    for (const std::string& data :
         {std::string("A"), sample(3000), noise, std::string(300'000, 0)}) {
        SCOPED_TRACE(data.size());
        std::string stream = run({"compress", "-f", "-b12"}, data).out;
        stream.replace(0, 2, "\xf1\xd9");
        EXPECT_TRUE(compress(data) == stream);
        EXPECT_TRUE(compress(data, 12, 7, 13) == stream);
    }
}

TEST(Lzw, WhatCompressWritesIsExpanded) {
    std::string data = sample(700'000);
    for (int bits = 12; bits <= 16; ++bits) {
        SCOPED_TRACE(bits);
        std::string stream = run({"compress", "-f", "-b" + std::to_string(bits)}, data).out;
        stream.replace(0, 2, "\xf1\xd9");
        Pumped expanded = expand(stream, 16, 4099, 1021);
        EXPECT_EQ(expanded.result, 121);
        EXPECT_TRUE(expanded.bytes == data);
    }
}

TEST(Lzw, BuffersMayBeCutAnywhere) {
    std::string data = sample(20'000);
    for (int bits : {9, 12}) {
        std::string stream = compress(data, bits);
        for (size_t size = 1; size <= 26; ++size) {
            SCOPED_TRACE(testing::Message() << bits << " bits, size " << size);
            EXPECT_TRUE(compress(data, bits, size, 11 + size) == stream);
            EXPECT_TRUE(expand(stream, 16, size, 27 - size).bytes == data);
        }
    }
}

// A buffer is handed back only when the next group, of at most `bits` bytes, would not fit in it.
TEST(Lzw, EachOutputBufferIsFilledWithWholeGroups) {
    std::string data = sample(60'000);
    for (int bits : {9, 12}) {
        for (size_t size : {12, 13, 40, 1000}) {
            SCOPED_TRACE(testing::Message() << bits << " bits, size " << size);
            ASSERT_EQ(cmInitCompress(bits), 0);
            std::vector<uint8_t> output(size);
            std::vector<size_t> left;  // in each buffer handed back
            Bytes input = asBytes(data);
            size_t produced = 0;
            CmStatus status{};
            while (cmCompressData(input, output, produced, status) == 0) {
                if (status == CmStatus::outputReady) left.push_back(size - produced);
                if (status == CmStatus::inputUsed) input = {};  // the end of the stream
            }
            ASSERT_GT(left.size(), 2U);
            left.pop_back();  // the last buffer holds what is left
            for (size_t room : left) EXPECT_LT(room, size_t(bits));
        }
    }
}

// The end falls on every place of a group, on each change of width and around the clear code.
TEST(Lzw, AStreamMayEndAnywhere) {
    std::mt19937 random(3);
    std::string noise;
    while (noise.size() < 800) {
        noise += char(random());
        Pumped expanded = expand(compress(noise, 10, kRoomy, 12 + noise.size() % 11));
        ASSERT_EQ(expanded.result, 121);
        ASSERT_TRUE(expanded.bytes == noise) << noise.size();
    }
}

TEST(Lzw, BadStreamsAreRefused) {
    const std::pair<const char*, int> cases[] = {
        {"", 121},
        {"f1d98c", 121},
        {"1f9d8c 4100", 129},
        {"f1d8", 129},
        {"f1d9", 114},                             // half a header
        {"f1d98d 4100", 130},                      // 13 bits
        {"f1d988 4100", 114},                      // 8 bits
        {"f1d98c 0101", 114},                      // begins with code 257
        {"f1d98c 410402", 114},                    // code 258 where 257 is the next
        {"f1d98c 410002 000000000000 0101", 114},  // code 257 right after a clear code
    };
    for (auto [stream, code] : cases) EXPECT_EQ(expand(fromHex(stream), 12).result, code) << stream;

    // Once a byte has been taken, it is too late to pass the data on as not compressed.
    EXPECT_EQ(expand(fromHex("f1d8"), 12, 1).result, 114);
    EXPECT_EQ(pump(cmExpandData, fromHex("f1d98c 4100"), 9, 9).result, 114);
}

// Neither engine has been started yet in a new process.
TEST(Lzw, CallsOutOfTurnAreRefused) {
    if (!inNewProcess()) return;
    EXPECT_EQ(pump(cmCompressData, "x", 1, 12).result, 114);
    EXPECT_EQ(pump(cmExpandData, "x", 1, 12).result, 114);
    ASSERT_EQ(cmInitCompress(12), 0);
    EXPECT_EQ(pump(cmCompressData, "x", 1, 11).result, 114);
}

}  // namespace
