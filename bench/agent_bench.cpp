// Backs up and restores through the trusted agent, beside the same work on a direct session.
#include <algorithm>
#include <cstdio>

#include "support/api_client.h"
#include "support/trusted_agent.h"
#include "timing.h"

namespace {

constexpr size_t kObjectSize = 100'000'000;
constexpr int kSmallObjects = 200;
constexpr int kRounds = 3;

struct Rates {
    double backup = 0;
    double restore = 0;
    double small = 0;
};

template <typename Work>
void keepBest(double& best, double amount, Work work) {
    double seconds = secondsOf([&] { require(work() == VRN_RC_OK, "the transfer"); });
    best = std::max(best, amount / seconds);
}

int storeSmallObjects(ApiClient& client) {
    int code = vrnBeginTxn(client.handle);
    for (int i = 0; i < kSmallObjects && code == VRN_RC_OK; ++i) {
        code = client.sendObject(objectName("/small", "/" + std::to_string(i)), "a few bytes");
    }
    return code != VRN_RC_OK ? code : client.commit();
}

void measure(const std::string& passwordAccess, const std::string& data, Rates& rates) {
    StoreServer server;
    ApiClient client(server.port());
    installAgent(client.home);
    require(client.openFileSpace({.stanza = "PASSWORDACCESS " + passwordAccess}) == VRN_RC_OK,
            "the sign-on");

    ApiObjName name = objectName("/large", "/object");
    std::string restored;
    restored.reserve(data.size());
    keepBest(rates.backup, kObjectSize / 1e6, [&] { return client.store(name, data); });
    keepBest(rates.restore, kObjectSize / 1e6, [&] { return client.restore(name, restored); });
    keepBest(rates.small, kSmallObjects, [&] { return storeSmallObjects(client); });
    require(restored == data, "the round trip");
}

void report(const char* what, double agent, double direct) {
    std::printf("%-16s agent %7.0f   direct %7.0f   ratio %.2f\n", what, agent, direct,
                agent / direct);
}

}  // namespace

int main() {
    if (!becomeRoot()) {
        std::printf("Skipped: %s.\n", kNeedsRoot);
        return 0;
    }
    std::string data(kObjectSize, 'x');
    Rates agent;
    Rates direct;
    for (int round = 0; round < kRounds; ++round) {
        measure("GENERATE", data, agent);
        measure("PROMPT", data, direct);
    }
    report("backup, MB/s", agent.backup, direct.backup);
    report("restore, MB/s", agent.restore, direct.restore);
    report("small objects/s", agent.small, direct.small);
}
