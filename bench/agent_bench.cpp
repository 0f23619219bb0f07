// Backs up and restores through the trusted agent, beside the same work on a direct session.
// The server, the agent and the application have a processor each.
#include <cstdio>

#include "processors.h"
#include "support/api_client.h"
#include "support/trusted_agent.h"
#include "timing.h"

namespace {

constexpr size_t kObjectSize = 100'000'000;
constexpr int kSmallObjects = 200;
constexpr double kStreamGoal = 0.9;
constexpr double kSmallObjectGoal = 0.6;

struct Rates {
    double backup;
    double restore;
    double small;
};

template <typename Work>
double rateOf(double amount, Work work) {
    return amount / secondsOf([&] { require(work() == VRN_RC_OK, "the transfer"); });
}

int storeSmallObjects(ApiClient& client) {
    int code = vrnBeginTxn(client.handle);
    for (int i = 0; i < kSmallObjects && code == VRN_RC_OK; ++i) {
        code = client.sendObject(objectName("/small", "/" + std::to_string(i)), "a few bytes");
    }
    return code != VRN_RC_OK ? code : client.commit();
}

Rates measure(const std::string& passwordAccess, const std::string& data) {
    OwnProcessors own(3);  // each process keeps the processor of the thread that started it
    own.runOn(0);
    StoreServer server;
    ApiClient client(server.port());
    installAgent(client.home);
    own.runOn(1);
    require(client.openFileSpace({.stanza = "PASSWORDACCESS " + passwordAccess}) == VRN_RC_OK,
            "the sign-on");
    own.runOn(2);

    ApiObjName name = objectName("/large", "/object");
    std::string restored;
    restored.reserve(data.size());
    Rates rates = {
        .backup = rateOf(kObjectSize / 1e6, [&] { return client.store(name, data); }),
        .restore = rateOf(kObjectSize / 1e6, [&] { return client.restore(name, restored); }),
        .small = rateOf(kSmallObjects, [&] { return storeSmallObjects(client); }),
    };
    require(restored == data, "the round trip");
    return rates;
}

void report(const char* what, const std::vector<Rates>& agent, const std::vector<Rates>& direct,
            double Rates::*figure, double goal) {
    std::vector<double> agentRates, directRates, ratios;
    for (size_t round = 0; round < agent.size(); ++round) {
        agentRates.push_back(agent[round].*figure);
        directRates.push_back(direct[round].*figure);
        ratios.push_back(agent[round].*figure / direct[round].*figure);
    }
    std::printf("%-16s agent %7.0f   direct %7.0f   ratio %.2f", what, median(agentRates),
                median(directRates), median(ratios));
    printGoal(median(ratios), goal);
}

}  // namespace

int main() {
    if (!becomeRoot()) {
        std::printf("Skipped: %s.\n", kNeedsRoot);
        return 0;
    }
    std::string data(kObjectSize, 'x');
    std::vector<Rates> agent;
    std::vector<Rates> direct;
    for (int round = 0; round < kRatioRounds; ++round) {
        agent.push_back(measure("GENERATE", data));
        direct.push_back(measure("PROMPT", data));
    }
    report("backup, MB/s", agent, direct, &Rates::backup, kStreamGoal);
    report("restore, MB/s", agent, direct, &Rates::restore, kStreamGoal);
    report("small objects/s", agent, direct, &Rates::small, kSmallObjectGoal);
    return closingLine();
}
