// From the process's arguments to a back end that is ready for its first front end.
#pragma once

/// Takes the process's argument vector: the process id of the front ends' parent, which names the
/// queues, and the first wait of the request queue. 0, or 1 when the back end cannot run.
int clp_bp_init(char** argv);

/// Sets the defaults: isolation, cursors, country and code page, server types and signature.
void clp_fpbp_init();

/// Creates the request queue and then the input queue; 0 or 1.
int clp_create_queues(char** argv);
