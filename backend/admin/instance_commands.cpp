// ATTACH, DETACH, GET INSTANCE, REGISTER, DEREGISTER, FORCE APPLICATION and SET CLIENT.

#include <iterator>

#include "backend/admin/frame.h"
#include "backend/admin/handlers.h"
#include "vek/admin_client.h"
#include "vek/admin_databases.h"

namespace {

struct clpParm_sqleatin {
    char instance[kAliasSize];
    char user[9];
    char password[kPasswordSize];
};

struct clpParm_sqlegins {
    char instance[kAliasSize];
};

/// Also that of DEREGISTER.
struct clpParm_sqleregs {
    be16 value1;
    uint8_t area1[kParameterAreaSize - sizeof value1];
};

struct clpParm_sqlefrce {
    sbe32 count;
    be32 applications[5000];
    be16 value1;
};
static_assert(offsetof(clpParm_sqlefrce, value1) == 0x4e24);

struct clpParm_sqlesetc {
    ClientSetting settings[setting::kTypeCount];
    be16 count;
};

}  // namespace

int clpbp_exe_sqleatin() {
    auto& p = parameters<clpParm_sqleatin>();
    if (!allTerminated(p.instance, p.user, p.password)) return refuseCommand();

    sqlca& ca = commandSqlca();
    sqleatin_api(p.instance, p.user, p.password, &ca);
    if (!passwordWillBeAsked()) blankPassword(p.password);
    if (ca.sqlcode >= 0) {
        clp_srv_type type = clp_find_srv_type();
        if (type != clp_srv_type::unknown) clpbGlob.srvtype_inst = type;
        copyText(clpbGlob.srv_signature, fieldText(ca.sqlerrp));
    }
    return clp_send_cmdcb();
}

int clpbp_exe_sqledtin() {
    sqledtin_api(&commandSqlca());
    clpbGlob.srvtype_inst = clpbGlob.srvtype_default;
    copyText(clpbGlob.srv_signature, kOwnSignature);
    return clp_send_cmdcb();
}

int clpbp_exe_sqlegins() {
    sqlegins_api(parameters<clpParm_sqlegins>().instance, &commandSqlca());
    return clp_send_cmdcb();
}

int clpbp_exe_sqleregs() {
    auto& p = parameters<clpParm_sqleregs>();
    sqleregs_api(p.value1, p.area1, &commandSqlca());
    return clp_send_cmdcb();
}

int clpbp_exe_sqledreg() {
    auto& p = parameters<clpParm_sqleregs>();
    sqledreg_api(p.value1, p.area1, &commandSqlca());
    return clp_send_cmdcb();
}

int clpbp_exe_sqlefrce() {
    auto& p = parameters<clpParm_sqlefrce>();
    if (p.count > std::ssize(p.applications)) return refuseCommand();
    sqlefrce_api(p.count, p.applications, p.value1, &commandSqlca());
    return clp_send_cmdcb();
}

int clpbp_exe_sqlesetc() {
    auto& p = parameters<clpParm_sqlesetc>();
    if (p.count > std::size(p.settings)) return refuseCommand();
    sqlesetc_api(p.settings, p.count, &commandSqlca());
    return clp_send_cmdcb();
}
