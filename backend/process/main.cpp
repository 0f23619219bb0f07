// The back end of the command-line processor. A front end starts it as
// `vekbp <process id of its parent> <wait>`, and it serves every front end of that parent.
#include <ctime>

#include "backend/process/request_loop.h"
#include "backend/process/signals.h"
#include "backend/process/startup.h"
#include "backend/process/trace.h"

namespace {

constexpr uint32_t kApplicationFlags = 0x68211;
constexpr int kOrderlyExit = 1;

constexpr TracePoint kMainTrace = tracePoint(97);
constexpr uint8_t kWrongArguments = 0;

int serve(int argc, char** argv) {
    if (argc != 3) {
        kMainTrace.data(kWrongArguments, "BPSYSERR: Incorrect number of arguments");
        return 1;
    }
    if (int result = clp_bp_init(argv)) return result;
    return clp_bp_con();
}

}  // namespace

int main(int argc, char** argv) {
    tzset();
    if (int result = sqlo_create_init_app_data(kApplicationFlags)) sqloexit(kOrderlyExit, result);

    int result = serve(argc, argv);
    sqloexitlist(sqlo::kEndOfMain, clp_bp_exitlist);
    sqloexit(kOrderlyExit, result);
}
