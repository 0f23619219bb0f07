// Every allocation of a session's life fails in turn. The sanitizers watch for what is left behind.
#include <gtest/gtest.h>

#include <sstream>

#include "support/api_client.h"
#include "support/failing_allocation.h"

namespace {

const std::string kData(50'000, 'a');
const std::string kPlatform = "Swept";

// Long enough to make the transaction's pool grow.
ApiObjName nameFor(int nth) {
    return objectName("/" + std::string(1000, 'd'), "/" + std::to_string(nth));
}

struct Life {
    bool lackedMemory = false;
    bool stored = false;
    int code = 0;  ///< the first that was no success
};

Life live(ApiClient& client, int nth) {
    const ApiObjName name = nameFor(nth);
    const std::string fileSpace = "/" + std::to_string(nth);
    ApiFsRegistration registration{VRN_RECORD_VERSION, fileSpace.c_str(), "test"};
    std::vector<ApiMcQueryResp> classes;
    std::vector<ApiActiveBackQueryResp> active;
    std::string back;
    Life life;
    int& code = life.code;

    FailingAllocation failure(nth);
    code = client.openFileSpace({.config = "compression yes\ninclude * longterm\n",
                                 .optionString = "-vekpine",
                                 .platform = kPlatform});
    if (code == 0) {
        ApiSessionReport report{VRN_RECORD_VERSION};
        require(vrnQuerySessInfo(client.handle, &report) == 0 && report.platform == kPlatform,
                "a session signed on as the platform that the application gave");
        code = vrnRegisterFS(client.handle, &registration);
    }
    if (code == 0) code = vrnBeginTxn(client.handle);
    if (code == 0) {
        code = client.sendObject(name, kData);
        life.stored = client.commit() == 0 && code == 0;  // as a careless application votes
    }
    if (code == 0) code = client.query(VRN_QUERY_CLASS, ApiMcQuery{1, ""}, classes);
    if (code == 0) {
        code = client.query(VRN_QUERY_ACTIVE_BACKUP, ApiActiveBackQuery{1, &name}, active);
    }
    if (code == 0) code = client.restore(name, back);
    require(code != 0 || back == kData, "the data of a restore that succeeded");
    client.close();
    life.lackedMemory = failure.happened();
    return life;
}

// In a process of its own, so that what the library allocates only once has its turn too.
Life liveApart(ApiClient& client, int nth) {
    Process child([&]() -> int {
        Life life = live(client, nth);
        printf("%d %d %d\n", life.lackedMemory, life.stored, life.code);
        exit(0);  // the search for leaks runs at a regular exit only
    });
    Life life;
    std::istringstream(child.readLine()) >> life.lackedMemory >> life.stored >> life.code;
    EXPECT_EQ(child.wait(), 0);
    return life;
}

TEST(Memory, ALackOfItIsReportedAndLosesNoData) {
    StoreServer server;
    ApiClient client(server.port());
    std::vector<Life> lives = {liveApart(client, 0)};  // registers the file space
    do {
        SCOPED_TRACE(lives.size());
        int code = lives.emplace_back(liveApart(client, lives.size())).code;
        // The compressor, the class list and a pattern's line have codes of their own.
        EXPECT_TRUE(code == 0 || code == VRN_RC_NO_MEMORY || code == VRN_RC_CANNOT_COMPRESS ||
                    code == VRN_RC_NO_POLICY || code == VRN_RC_BAD_OPTION_VALUE)
            << code;
    } while (lives.back().lackedMemory);
    EXPECT_EQ(lives.back().code, 0);
    EXPECT_GT(lives.size(), 30u);

    ASSERT_EQ(client.open(), 0);
    for (size_t nth = 0; nth < lives.size(); ++nth) {
        std::string back;
        int code = client.restore(nameFor(nth), back);
        EXPECT_TRUE(lives[nth].stored ? code == 0 && back == kData : code == VRN_RC_NONE_FOUND)
            << nth << ": " << code;
    }
}

}  // namespace
