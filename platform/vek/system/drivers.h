// Loads the drivers that lie beside this library.
#pragma once

/// The address of a driver's entry, or null when the library or the entry is not there. A driver
/// stays loaded for the life of the process.
void* findDriverSymbol(const char* library, const char* entry);

/// `findDriverEntry<decltype(sqlcccpicinit)>("libvcpic.so", "sqlcccpicinit")`
template <typename Function>
Function* findDriverEntry(const char* library, const char* entry) {
    return reinterpret_cast<Function*>(findDriverSymbol(library, entry));
}
