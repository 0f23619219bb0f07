#include "system/locations.h"

#include <dlfcn.h>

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

// Found at load time, because the loader's path may be relative and the process changes directory.
const std::string kLibraryDirectory = findLibraryDirectory();

}  // namespace

std::string besideLibrary(std::string_view name) { return kLibraryDirectory + std::string(name); }
