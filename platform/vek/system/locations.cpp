// The directories are found at load time, because the process changes its own later.
#include "system/locations.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

namespace {

std::string findLibraryDirectory() {
    Dl_info library;
    char path[PATH_MAX];
    if (dladdr(reinterpret_cast<void*>(&findLibraryDirectory), &library) == 0 ||
        realpath(library.dli_fname, path) == nullptr) {
        return "/";
    }
    std::string_view file = path;
    return std::string(file.substr(0, file.rfind('/') + 1));
}

std::string findStartDirectory() {
    char path[PATH_MAX];
    return std::string(getcwd(path, sizeof path) ? path : ".") + '/';
}

const std::string kLibraryDirectory = findLibraryDirectory();
const std::string kStartDirectory = findStartDirectory();

}  // namespace

std::string besideLibrary(std::string_view name) { return kLibraryDirectory + std::string(name); }

std::string fromStartDirectory(std::string_view path) {
    return (path.starts_with('/') ? "" : kStartDirectory) + std::string(path);
}
