// The directory session, which hangs on the caller's context, and the operations on it.
#pragma once

#include "dce/xds.h"
#include "failures.h"
#include "vek/directory.h"
#include "vek/process.h"

/// A member is null until the step that makes it has succeeded.
struct sqleds_dce_session {
    OM_workspace workspace;
    OM_object binding;
    DirectoryName cellName;
};
static_assert(!kReferenceAbi || sizeof(sqleds_dce_session) == 264);

/// A function that the library calls, whose records may lie at any address.
class Operation : public Trace {
public:
    using Trace::Trace;
    ~Operation() { sqloAllowUnAlignedAccess(); }
};

int sqledsdcereaddb(sqleds_context_handle* context, sqlebwa* work, sqleds_cond* cond);
int sqledsdcereaddbmsi(sqleds_context_handle* context, sqlebwa* work, sqleds_cond* cond);
