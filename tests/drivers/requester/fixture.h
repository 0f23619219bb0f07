// What the tests of the remote request driver share: messages written out by offset, and an
// application that must leave nothing behind.
#pragma once

#include <gtest/gtest.h>

#include <utility>

#include "scripted_comm.h"
#include "support/files.h"
#include "support/hex.h"
#include "support/vek_memory.h"

struct AreaBytes {
    size_t index;
    uint32_t length;
    uint32_t kind = 1;
};

/// The 272 bytes that begin a request.
inline std::string fixedPart(uint16_t requestClass, uint16_t type, uint16_t code,
                             const std::vector<AreaBytes>& areas) {
    Image image(272);
    image.put(0, "SQLJRA  ").put32(8, 272).put16(12, 0x0101);
    image.put16(14, requestClass).put16(16, type).put16(18, code);
    image.put32(20, 136).put32(24, 9).put32(28, 1);
    for (auto [index, length, kind] : areas) {
        image.put32(20 + 12 * index, length).put32(24 + 12 * index, kind).put32(28 + 12 * index, 1);
    }
    return image.bytes;
}

inline std::string areaHeader(uint16_t sqln, uint16_t sqld, std::string_view id = "SQLDA   ") {
    return Image().put(0, id).put32(8, 16 + 44 * sqln).put16(12, sqln).put16(14, sqld).bytes;
}

inline std::string areaEntry(uint16_t type, uint16_t length, uint32_t data = 0,
                             uint32_t indicator = 0, std::string_view name = {}) {
    Image image(44);
    image.put16(0, type).put16(2, length).put32(4, data).put32(8, indicator);
    return image.put16(12, name.size()).put(14, name).bytes;
}

/// Reply flags and an SQLCA.
inline std::string outcome(uint16_t flags, int32_t code) {
    return Image(139).put16(0, flags).put(3, "SQLCA").put32(15, code).put(91, "SERVER  ").bytes;
}

inline const std::string kSuccess = fromHex("0000 ff");

/// Each test starts with a fresh script and allocator, and leaves them so.
class Requester : public testing::Test {
protected:
    Requester() {
        script = {};
        vekMemory = {};
    }

    void TearDown() override {
        script.failures.clear();
        app.end();
        EXPECT_EQ(vekMemory.live.size(), leftOnPurpose);
        EXPECT_TRUE(vekMemory.pools.empty());
        for (auto [block, size] : vekMemory.live) free(block);
        EXPECT_EQ(script.liveHandles, 0);
        EXPECT_EQ(script.starvedReceives, 0);
        vekMemory = {};
        script = {};
    }

    static void reply(const std::string& stream) { script.reply(stream, Application::kBlockSize); }
    static std::string takeCalls() { return std::exchange(script.calls, {}); }

    /// What has been sent, in hexadecimal and without the blocks' lengths, which it checks.
    static std::string takeSent(size_t blockSize = Application::kBlockSize) {
        std::string stream;
        for (const std::string& block : script.sent) {
            EXPECT_EQ(Image(block).get16(0), block.size());
            EXPECT_TRUE(&block == &script.sent.back() ? block.size() <= blockSize
                                                      : block.size() == blockSize);
            stream += block.substr(2);
        }
        script.sent.clear();
        return toHex(stream);
    }

    /// Status, SQLCODE and module tag.
    std::string ending(sqlcp_retflags status) const {
        return toHex(asText(bytesOf(be16(status)))) + " " + std::to_string(app.ca.sqlcode) + " " +
               std::string(trimRight(fieldText(app.ca.sqlerrp)));
    }

    Application app;
    size_t leftOnPurpose = 0;
};
