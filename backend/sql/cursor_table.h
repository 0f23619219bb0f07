// The cursors that the front end has declared. A slot is free, declared or open; its cursor always
// runs in the section of the slot's number plus one.
#pragma once

#include "backend/process/state.h"

/// Finds the cursor that the command names, or for DECLARE a slot for it, and puts the status and
/// the section into the command's parameters. kGoOn, or kStop after a memory failure.
int clp_check_cursor();

/// Marks the first `count` cursors closed; with `release` they also lose their descriptor area and
/// layout. Their names and statements stay.
int clp_reset_cursors(int count, bool release);

/// Copies the command's statement into a slot, and releases that copy.
int clp_get_cursor_sqlstmt(int slot);
int clp_reset_cursor_sqlstmt(int slot);

/// Releases a cursor's descriptor area and layout.
int releaseColumns(clp_cursor_entry& cursor);

/// Releases all that a slot holds and frees it.
int freeCursorSlot(int slot);
