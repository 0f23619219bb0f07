// The administrative and monitor calls that this library does not offer. Each says so in its sqlca,
// with its own name as the token, and leaves its other arguments untouched.

#include "vek/admin_config.h"
#include "vek/admin_databases.h"
#include "vek/admin_history.h"
#include "vek/admin_recovery.h"
#include "vek/admin_tables.h"
#include "vek/admin_tablespaces.h"
#include "vek/monitor.h"
#include "vek/sqlcodes.h"

namespace {

// Answers a large family of calls with one and the same error. Every public function here passes
// only its sqlca to notAvailable, which rebuilds that record, enters the caller's name and returns
// the code. The name comes from the default argument: __builtin_FUNCTION() is evaluated where the
// call is written, so it yields the public function's name, not notAvailable. The sqlca is written
// without a null check, so callers must supply one. Nothing is kept between calls, so their order
// does not matter.
int notAvailable(sqlca* ca, std::string_view call = __builtin_FUNCTION()) {
    *ca = makeSqlca(sqlcode::kNotAvailable);
    // The token's length goes with its text: for sqlfxdb, sqlerrml becomes 7.
    ca->sqlerrml = copyBytes(mutableBytesOf(ca->sqlerrmc), asBytes(call));
    // The same code goes into the record and back to the caller, so either can be tested.
    return sqlcode::kNotAvailable;
}

}  // namespace

// notAvailable has to be called directly from each public body. Through a shared helper or a
// lambda, the default argument would report that function's name instead.
int sqlfxdb(const char*, uint16_t, ConfigEntry*, sqlca* ca) { return notAvailable(ca); }
int sqlfudb(const char*, uint16_t, ConfigEntry*, sqlca* ca) { return notAvailable(ca); }
int sqlfrdb(const char*, sqlca* ca) { return notAvailable(ca); }
int sqlfxsys(uint16_t, ConfigEntry*, sqlca* ca) { return notAvailable(ca); }
int sqlfusys(uint16_t, ConfigEntry*, sqlca* ca) { return notAvailable(ca); }
int sqlfrsys(sqlca* ca) { return notAvailable(ca); }

// The token is the full C++ function name, so the suffix is part of it: "sqleatin_api", 12 bytes.
int sqleatin_api(const char*, const char*, const char*, sqlca* ca) { return notAvailable(ca); }
int sqledtin_api(sqlca* ca) { return notAvailable(ca); }
int sqlegins_api(char*, sqlca* ca) { return notAvailable(ca); }
int sqleregs_api(uint16_t, void*, sqlca* ca) { return notAvailable(ca); }
int sqledreg_api(uint16_t, void*, sqlca* ca) { return notAvailable(ca); }
int sqlefrce_api(int32_t, const be32*, uint16_t, sqlca* ca) { return notAvailable(ca); }
// Parameters stay unnamed because they are not read, but their types must still match the header.
// Under C++ linkage a different list would define another overload and leave the declared function
// without a body.
int sqlecrea_api(const char*, const char*, const char*, CreationArea*, void*, char, void*,
                 sqlca* ca) {
    return notAvailable(ca);
}
int sqledrpd_api(const char*, const char*, sqlca* ca) { return notAvailable(ca); }
int sqlemgdb_api(const char*, const char*, const char*, sqlca* ca) { return notAvailable(ca); }
int sqlerstd_api(const char*, const char*, const char*, sqlca* ca) { return notAvailable(ca); }
int sqle_activate_db_api(const char*, const char*, const char*, void*, sqlca* ca) {
    return notAvailable(ca);
}
int sqle_deactivate_db_api(const char*, const char*, const char*, void*, sqlca* ca) {
    return notAvailable(ca);
}
int sqluadau(void*, sqlca* ca) { return notAvailable(ca); }
int sqlaprep(const char*, const char*, OptionList*, sqlca* ca) { return notAvailable(ca); }
int sqlabndx(const char*, const char*, OptionList*, sqlca* ca) { return notAvailable(ca); }
// The sqlca is not the last parameter here, so take care which pointer is passed on.
int sqlarbnd(const char*, sqlca* ca, void*) { return notAvailable(ca); }
int sqleproc_api(const char*, void*, void*, void*, sqlca* ca) { return notAvailable(ca); }

// The two be16 results are not set. A caller must test the code before reading them.
int sqluhops(const char*, const char*, const char*, be16*, be16*, uint16_t, void*, sqlca* ca) {
    return notAvailable(ca);
}
int sqluhgne(uint16_t, void*, HistoryEntry*, sqlca* ca) { return notAvailable(ca); }
// sqluhops hands nothing out, so there is nothing to close and the number passed in is ignored.
int sqluhcls(uint16_t, void*, sqlca* ca) { return notAvailable(ca); }
int sqluhprn(const char*, uint16_t, void*, sqlca* ca) { return notAvailable(ca); }
int sqluhupd(const char*, const char*, const char*, const char*, void*, sqlca* ca) {
    return notAvailable(ca);
}

int sqlubkup(const char*, uint32_t, uint16_t, uint16_t, uint16_t, void*, void*, uint16_t,
             ShortList*, MediaList*, const char*, const char*, void*, uint32_t, void*, void*,
             sqlca* ca) {
    return notAvailable(ca);
}
int sqlursto(const char*, const char*, uint32_t, uint16_t, uint16_t, uint16_t, void*, const char*,
             const char*, uint16_t, void*, MediaList*, const char*, const char*, void*, uint32_t,
             void*, void*, sqlca* ca) {
    return notAvailable(ca);
}
int sqlurllf_api(const char*, uint16_t, char*, const char*, char*, char*, char*, char*, const char*,
                 const char*, const char*, uint16_t, void*, sqlca* ca) {
    return notAvailable(ca);
}
// Neither the list pointer nor the count is written, not even to null or zero, so a caller that
// skips the code would follow its own old values. The same goes for sqlxhqry.
int sqlcspqy(const NvxIndoubtEntry**, be32*, sqlca* ca) { return notAvailable(ca); }
int sqlxhqry(const IndoubtEntry**, be32*, sqlca* ca) { return notAvailable(ca); }
int sqlxhcom(const void*, sqlca* ca) { return notAvailable(ca); }
int sqlxhrol(const void*, sqlca* ca) { return notAvailable(ca); }
int sqlxhfrg(const void*, sqlca* ca) { return notAvailable(ca); }

int sqluexpr_api(const char*, MediaList*, MediaList*, ColumnList*, void*, void*, void*, const char*,
                 uint16_t, void*, void*, sqlca* ca) {
    return notAvailable(ca);
}
int sqluimpr_api(const char*, MediaList*, ColumnList*, void*, void*, void*, const char*, uint16_t,
                 void*, void*, void*, void*, sqlca* ca) {
    return notAvailable(ca);
}
int sqluload_api(MediaList*, MediaList*, ColumnList*, void*, void*, void*, const char*, const char*,
                 uint16_t, void*, void*, MediaList*, MediaList*, void*, void*, sqlca* ca) {
    return notAvailable(ca);
}
int sqluqry_api(const char*, const char*, sqlca* ca) { return notAvailable(ca); }
int sqlureot_api(const char*, const char*, const char*, sqlca* ca) { return notAvailable(ca); }
int sqluvqdp(const char*, uint16_t, void*, sqlca* ca) { return notAvailable(ca); }

// In this group, down to sqlbstsc, the sqlca comes first and any results come after it.
int sqlbotsq(sqlca* ca, uint32_t, uint32_t*) { return notAvailable(ca); }
int sqlbftsq(sqlca* ca, uint32_t, TablespaceRecord*, uint32_t*) { return notAvailable(ca); }
int sqlbctsq(sqlca* ca) { return notAvailable(ca); }
int sqlbgtss(sqlca* ca, uint32_t, TablespaceStatistics*) { return notAvailable(ca); }
int sqlbotcq(sqlca* ca, uint32_t, uint32_t*) { return notAvailable(ca); }
int sqlbftcq(sqlca* ca, uint32_t, ContainerRecord*, uint32_t*) { return notAvailable(ca); }
int sqlbctcq(sqlca* ca) { return notAvailable(ca); }
int sqlbstsc(sqlca* ca, uint32_t, uint32_t, uint32_t, void*) { return notAvailable(ca); }

int sqlmon(uint32_t, void*, sqlm_recording_group*, sqlca* ca) { return notAvailable(ca); }
int sqlmrset(uint32_t, void*, uint32_t, const char*, sqlca* ca) { return notAvailable(ca); }
// The uint32_t result stays as the caller left it, so it must not be used as a buffer size unless
// the code has been tested.
int sqlmonsz(uint32_t, void*, void*, uint32_t*, sqlca* ca) { return notAvailable(ca); }
int sqlmonss(uint32_t, void*, void*, uint32_t, void*, sqlm_collected*, sqlca* ca) {
    return notAvailable(ca);
}
