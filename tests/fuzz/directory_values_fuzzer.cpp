// The values of directory objects. The input is the text of a directory file after its cell line;
// the database /.../c/db is looked up in it, and what the driver answers must be well-formed.
#include <cstdlib>

#include "dcedir/value_parsers.h"
#include "support/files.h"

namespace {

void check(bool condition) {
    if (!condition) abort();
}

/// The file cannot hold every byte in a value, so the parsers also get the input as it is.
void parseDirectly(std::string_view value) {
    TcpAddress tcp{};
    AppcAddress appc{};
    Route route{};
    sqleds_cond cond{};
    dceparsecommtcpip(value, tcp);
    dceparsecommappc(value, appc);
    dceparsetargetdbinfo(value, route, &cond);
    check(isTerminated(tcp.hostName) && isTerminated(appc.tpName) && isTerminated(route.gateway));
}

void checkAnswer(const sqlebwa& work) {
    const sqlenecb& node = work.node;
    check(isTerminated(node.networkId) && isTerminated(node.partnerLu) &&
          isTerminated(node.tpName) && isTerminated(node.modeName) && isTerminated(node.hostName) &&
          isTerminated(node.serviceName) && isTerminated(work.nativeName) &&
          isTerminated(work.gatewayParameters));
    check(node.security <= appcSecurity::kProgram);
    check(work.result->isLocal || node.nodeName == kGlobalNodeName);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input = asText({data, size});
    parseDirectly(input);

    static TempDir folder;
    static ScopedEnv variable("DCE_DIRECTORY", folder.path("cell"));
    folder.write("cell", "cell /.../c\n" + std::string(input));

    sqleds_context_handle context{};
    copyText(context.defaultPath, "/.:/");
    copyText(context.instanceName, "self");
    copyText(context.routerName, "router");
    sqledscb answer{};
    sqlebwa work{};
    padText(work.databaseName, "db");
    work.result = &answer;
    sqleds_cond cond{};
    int rc = sqledsdceinit(&context, &cond);
    if (rc == dirRc::kOk) rc = context.ops.readDatabase(&context, &work, &cond);
    if (rc == dirRc::kOk) checkAnswer(work);
    if (rc == dirRc::kBadData) check(cond.tokenCount == 1);
    check(context.ops.terminate(&context, &cond) == dirRc::kOk);
    return 0;
}
