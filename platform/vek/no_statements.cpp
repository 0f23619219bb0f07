// What the library answers while it is built without a statement run time: every statement is not
// available. The definitions are weak, so those of a run time take their place.

#include "vek/admin_client.h"
#include "vek/admin_statistics.h"
#include "vek/sqlcodes.h"
#include "vek/statements.h"

namespace {

int notAvailable(sqlca* ca) {
    *ca = makeSqlca(sqlcode::kNotAvailable);
    ca->sqlerrml = copyBytes(mutableBytesOf(ca->sqlerrmc), asBytes("SQL"));
    return sqlcode::kNotAvailable;
}

}  // namespace

[[gnu::weak]] int sqlastrt(const sqla_program_id*, sqla_rtinfo*, sqlca* ca) {
    return notAvailable(ca);
}
[[gnu::weak]] int sqlausda(int, sqlda*, void*) { return sqlcode::kNotAvailable; }
[[gnu::weak]] int sqlaaloc(int, int, int, void*) { return sqlcode::kNotAvailable; }
[[gnu::weak]] int sqlasetd(int, int, int, const sqla_host_variable*, void*) {
    return sqlcode::kNotAvailable;
}
[[gnu::weak]] int sqlastls(uint32_t, const char*, void*) { return sqlcode::kNotAvailable; }
[[gnu::weak]] int sqlacall(CallType, uint16_t, int, int, void*) { return sqlcode::kNotAvailable; }
[[gnu::weak]] int sqlastop(void*) { return sqlcode::kNotAvailable; }
[[gnu::weak]] int sqlabind_util(sqlca* ca) { return notAvailable(ca); }
[[gnu::weak]] int sqleapst(char*, char*, const char*) { return connection_state::kUnconnected; }
[[gnu::weak]] int sqleintr_api() { return 0; }
[[gnu::weak]] int sqleqryc_api(ClientSetting*, uint16_t, sqlca* ca) { return notAvailable(ca); }
[[gnu::weak]] int sqlesetc_api(const ClientSetting*, uint16_t, sqlca* ca) {
    return notAvailable(ca);
}
[[gnu::weak]] int sqlustat_api(const char*, uint16_t, const be32*, uint8_t, uint8_t, sqlca* ca) {
    return notAvailable(ca);
}
