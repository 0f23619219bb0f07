// Drivers come from the dynamic loader, each with its symbols kept to itself.
#include "system/drivers.h"

#include <dlfcn.h>

#include "system/locations.h"

void* findDriverSymbol(const char* library, const char* entry) {
    void* driver = dlopen(besideLibrary(library).c_str(), RTLD_NOW | RTLD_LOCAL);
    return driver ? dlsym(driver, entry) : nullptr;
}
