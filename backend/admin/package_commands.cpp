// PRECOMPILE, BIND, REBIND and the call of a stored procedure.

#include <initializer_list>
#include <span>

#include "backend/admin/frame.h"
#include "backend/admin/handlers.h"
#include "backend/admin/pointer_slots.h"
#include "vek/admin_databases.h"

namespace {

/// How the blocks of PRECOMPILE and BIND begin. The texts of their options follow, each named for
/// its entry in the list.
struct PackageArguments {
    char text1[1024];
    char text2[1024];
    OptionList options;
};

struct clpParm_sqlaprep {
    PackageArguments arguments;
    char option1[1028];
    char option8[14];
    char option18[258];
    char option23[14];
    char option26[1028];
    char option27[14];
    char option28[12];
    char option29[24];
    char option32[260];
    char option42[36];
    char option43[260];
    char option45[260];
    DirectoryField<> directory;
};
static_assert(offsetof(clpParm_sqlaprep, directory) == 0x160c);

struct clpParm_sqlabndx {
    PackageArguments arguments;
    char option8[14];
    char option18[258];
    char option19[12];
    char option27[14];
    char option29[24];
    char option32[260];
    char option43[260];
    char option45[260];
    DirectoryField<> directory;
};
static_assert(offsetof(clpParm_sqlabndx, directory) == 0xdd2);

struct clpParm_sqlarbnd {
    char package[kLastTextSize];
};

struct clpParm_sqleproc {
    char procedure[1024];
    uint8_t area1[kParameterAreaSize - sizeof procedure];
};

struct OptionText {
    size_t entry;
    std::span<const char> text;
};

int runPackageCommand(decltype(sqlaprep)& call, PackageArguments& arguments,
                      DirectoryField<>& directory, std::initializer_list<OptionText> texts) {
    if (!allTerminated(arguments.text1, arguments.text2, directory.path)) return refuseCommand();
    for (const OptionText& option : texts) {
        if (!isTerminated(option.text)) return refuseCommand();
        pointAtArea(arguments.options.options[option.entry].value, option.text.data());
    }
    if (!directory.enter()) return clp_send_cmdcb();
    call(arguments.text1, arguments.text2, &arguments.options, &commandSqlca());
    int result = clp_send_cmdcb();
    if (clp_chgcurdir(nullptr, "/") == 0) return result;
    // Without its way back the conversation ends with the back end.
    clpbGlob.end_conv = 1;
    return stopBackEnd();
}

}  // namespace

int clpbp_exe_sqlaprep() {
    auto& p = parameters<clpParm_sqlaprep>();
    return runPackageCommand(sqlaprep, p.arguments, p.directory,
                             {{1, p.option1},
                              {8, p.option8},
                              {18, p.option18},
                              {23, p.option23},
                              {26, p.option26},
                              {27, p.option27},
                              {28, p.option28},
                              {29, p.option29},
                              {32, p.option32},
                              {42, p.option42},
                              {43, p.option43},
                              {45, p.option45}});
}

int clpbp_exe_sqlabndx() {
    auto& p = parameters<clpParm_sqlabndx>();
    return runPackageCommand(sqlabndx, p.arguments, p.directory,
                             {{8, p.option8},
                              {18, p.option18},
                              {19, p.option19},
                              {27, p.option27},
                              {29, p.option29},
                              {32, p.option32},
                              {43, p.option43},
                              {45, p.option45}});
}

int clpbp_exe_sqlarbnd() {
    auto& p = parameters<clpParm_sqlarbnd>();
    if (!isTerminated(p.package)) return refuseCommand();
    sqlarbnd(p.package, &commandSqlca(), nullptr);
    return commitAndReply();
}

int clpbp_exe_sqleproc() {
    auto& p = parameters<clpParm_sqleproc>();
    if (!isTerminated(p.procedure)) return refuseCommand();
    sqleproc_api(p.procedure, p.area1, nullptr, nullptr, &commandSqlca());
    return clp_send_cmdcb();
}
