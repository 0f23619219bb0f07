// What the tests of the API share: a server, a relay in front of it, an application, and data.
#pragma once

#include <gtest/gtest.h>

#include <random>

#include "relay.h"
#include "support/api_client.h"
#include "support/hex.h"

inline const ClientSetup kCompressing = {.config = "compression yes\n"};

/// Bytes that grow when they are compressed.
inline std::string noise(size_t size) {
    std::minstd_rand random(size + 1);
    std::string bytes(size, '\0');
    for (char& byte : bytes) byte = static_cast<char>(random() >> 8);
    return bytes;
}

/// Bytes that shrink to about half, and have no period that would hide a lost stretch.
inline std::string prose(size_t size) {
    std::string bytes = noise(size);
    for (char& byte : bytes) byte = "etaoin  "[byte & 7];
    return bytes;
}

/// The real user id that the library sees.
inline uid_t pretendedUser = 0;

class Api : public testing::Test {
protected:
    void SetUp() override {
        pretendedUser = 0;
        ASSERT_EQ(client.openFileSpace(), 0) << client.errorLog();
    }
    void TearDown() override { pretendedUser = 0; }

    /// The active backups in the high-level name of `kName`.
    std::vector<ApiBackQueryResp> backups() {
        std::vector<ApiBackQueryResp> found;
        EXPECT_EQ(client.listBackups(objectName("/dir", "/*"), found), 0);
        return found;
    }

    std::string restored(const ApiObjName& name, size_t piece = 65536) {
        std::string data;
        EXPECT_EQ(client.restore(name, data, piece), 0);
        return data;
    }

    const ApiObjName kName = objectName("/dir", "/file");
    StoreServer server;
    Relay relay{server.port()};
    ApiClient client{relay.port()};
    const uint32_t& handle = client.handle;
};
