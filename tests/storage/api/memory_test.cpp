// Every allocation of a session's life fails in turn. The sanitizers watch for what is left behind.
#include <gtest/gtest.h>

#include "support/api_client.h"
#include "support/failing_allocation.h"

namespace {

TEST(Memory, ALackOfItIsReportedAndLosesNoData) {
    StoreServer server;
    ApiClient client(server.port());
    ASSERT_EQ(client.openFileSpace(), 0);
    const ClientSetup setup = {.config = "compression yes\n", .optionString = "-vekpine"};
    const std::string data(50'000, 'a');

    for (int nth = 1;; ++nth) {
        SCOPED_TRACE(nth);
        ApiObjName name = objectName("/" + std::string(1000, 'd'), "/" + std::to_string(nth));
        std::vector<ApiMcQueryResp> classes;
        std::string back;
        client.close();

        FailingAllocation failure(nth);
        int code = client.open(setup);
        if (code == 0) code = client.store(name, data);
        if (code == 0) code = client.query(VRN_QUERY_CLASS, ApiMcQuery{1, ""}, classes);
        if (code == 0) code = client.restore(name, back);

        // The compressor and the class list have codes of their own.
        EXPECT_TRUE(code == VRN_RC_NO_MEMORY || code == VRN_RC_CANNOT_COMPRESS ||
                    code == VRN_RC_NO_POLICY || (code == 0 && back == data))
            << code;
        if (failure.happened()) continue;
        EXPECT_EQ(code, 0);
        EXPECT_GT(nth, 20);
        break;
    }
}

}  // namespace
