// The client's settings. This library keeps one connection, which only the application ends, so
// each setting has just one value that it can honour.
#include "vek/admin_client.h"
#include "vek/server_requests.h"

namespace {

/// By type, from 1: connect type 1, VEK, EXPLICIT, ONEPHASE and the number 1.
constexpr uint16_t kValues[setting::kTypeCount] = {1, 1, 1, 1, 1};

bool isKnown(const ClientSetting& entry) {
    return entry.type >= 1 && entry.type <= setting::kTypeCount;
}

int finish(bool succeeded, sqlca* ca) {
    *ca = succeeded ? makeOutcome(0) : makeOutcome(sqlcode::kNotAvailable, {"This client setting"});
    return ca->sqlcode;
}

}  // namespace

int sqleqryc_api(ClientSetting* settings, uint16_t count, sqlca* ca) {
    for (ClientSetting& entry : std::span(settings, count)) {
        if (!isKnown(entry)) return finish(false, ca);
        entry.value = kValues[entry.type - 1];
    }
    return finish(true, ca);
}

int sqlesetc_api(const ClientSetting* settings, uint16_t count, sqlca* ca) {
    for (const ClientSetting& entry : std::span(settings, count)) {
        if (!isKnown(entry) || entry.value != kValues[entry.type - 1]) return finish(false, ca);
    }
    return finish(true, ca);
}
