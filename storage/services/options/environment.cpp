// The paths that the environment decides.
#include <cstdlib>

#include "common/text.h"
#include "messages/options.h"
#include "services/options.h"
#include "services/options/option_files.h"
#include "services/return_codes.h"
#include "services/trace.h"

namespace {

constexpr char kErrorLogName[] = "vrierror.log";

bool setDirectory(std::span<char> field, std::string_view directory) {
    if (directory.ends_with('/')) directory.remove_suffix(1);
    return copyText(field, directory);
}

}  // namespace

bool Build_Full_Name(std::string_view directory, std::string_view name, std::string_view delimiter,
                     std::span<char> result) {
    TextWriter path(result);
    path.append(directory).append(directory.empty() ? "" : delimiter).append(name);
    if (!path.ok()) result[0] = '\0';
    return path.ok();
}

int poEnvVarInit() {
    const char* installDir = getenv("VRNI_DIR");
    const char* logDir = getenv("VRNI_LOG");
    trNlsPrintf(tr::kConfig, msg::kReadingEnvironment);
    trNlsPrintf(tr::kConfig, msg::kInstallVariable, installDir);
    trNlsPrintf(tr::kConfig, msg::kLogVariable, logDir);

    if (!installDir) installDir = "";
    if (setDirectory(options.installDir, *installDir ? installDir : kDefaultInstallDir) &&
        setDirectory(options.errorLogDir, logDir ? logDir : installDir) &&
        Build_Full_Name(options.installDir, kRepositoryName, "/", options.repositoryPath) &&
        Build_Full_Name(options.errorLogDir, kErrorLogName, "/", options.errorLogPath)) {
        return rc::kOk;
    }
    options.installDir[0] = options.repositoryPath[0] = '\0';
    options.errorLogDir[0] = options.errorLogPath[0] = '\0';
    return rc::kOptionBadValue;
}
