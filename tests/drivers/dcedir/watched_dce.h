// Loads libvdce.so with a watcher between it and the local DCE, which counts what the driver holds
// and fails a call on request.
#pragma once

#include <map>
#include <string>

#include "vek/directory.h"

struct Watcher {
    int held = 0;  ///< objects and workspaces that have not been given back

    /// For a call's name, which of its calls fails, counted from 1. A failed XDS call has the
    /// problem 5, a failed om_get or dce_cf_get_cell_name the code 77.
    std::map<std::string, int> failing;
    bool hasFailed = false;

    int emptyAttribute = 0;  ///< which of the attributes that are found has no values, from 1

    bool childSignalWasIgnored = false;  ///< during dce_cf_get_cell_name
};
extern Watcher watcher;

/// The driver's entry.
int initDirectory(sqleds_context_handle* context, sqleds_cond* cond);
