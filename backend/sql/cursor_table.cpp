// Looking cursors up by name, and the memory that a slot owns.
#include "backend/sql/cursor_table.h"

#include <utility>

#include "backend/sql/column_layout.h"
#include "backend/sql/parameters.h"
#include "common/text.h"
#include "vek/memory.h"

namespace {

// Maps cursor names to slots of the global table and manages the statement copy, area and layout
// that each slot owns. clp_check_cursor runs before any work on a cursor and leaves status and
// section in the command's parameters; callers must read that status, since kGoOn says only that
// memory held out. Slots below kOrdinaryCursors serve ordinary cursors and the rest those WITH
// HOLD, which lets a commit close the first group alone.
constexpr int kNoSlot = -1;

/// The slot of this name; an empty name finds a free slot.
int findSlot(std::string_view name, int first, int end) {
    for (int slot = first; slot < end; ++slot) {
        if (fieldText(clpbGlob.clp_cursor_table[slot].name) == name) return slot;
    }
    return kNoSlot;
}

int report(CursorStatus status) {
    parameters<CursorParameters>().status = static_cast<int32_t>(status);
    return kGoOn;
}

/// `slot` is where a cursor of the same name is declared already, if anywhere.
int allocateSlot(int slot) {
    auto& command = parameters<CursorParameters>();
    // An open cursor cannot be declared again; it is left as it was.
    if (slot != kNoSlot && clpbGlob.clp_cursor_table[slot].open) return report(CursorStatus::open);
    report(CursorStatus::ok);

    int first = command.withHold != 0 ? kOrdinaryCursors : 0;
    int end = command.withHold != 0 ? kAllCursors : kOrdinaryCursors;
    // A slot in the right range is reused. kNoSlot is -1, below either range, so a new name enters
    // here too. An ordinary cursor declared again WITH HOLD gives up its old slot first, which
    // keeps names unique.
    if (slot < first || slot >= end) {
        if (slot != kNoSlot && freeCursorSlot(slot) != kGoOn) return kStop;
        slot = findSlot("", first, end);
        if (slot == kNoSlot) return report(CursorStatus::noFreeSlot);
        copyText(clpbGlob.clp_cursor_table[slot].name, fieldText(command.name));
    }
    command.section = slot + 1;
    // The old copy must go before the new one overwrites its pointer.
    if (int result = clp_reset_cursor_sqlstmt(slot)) return result;
    return clp_get_cursor_sqlstmt(slot);
}

}  // namespace

int clp_check_cursor() {
    auto& command = parameters<CursorParameters>();
    std::string_view name = fieldText(command.name);
    // An empty name would match a free slot, so it is never searched for here.
    int slot = name.empty() ? kNoSlot : findSlot(name, 0, kAllCursors);

    int32_t code = clpbGlob.cmdcb.reqcode;
    if (code == request::kDeclare) return allocateSlot(slot);
    if (slot == kNoSlot) return report(CursorStatus::unknown);

    command.section = slot + 1;
    bool mustBeOpen = code == request::kFetch || code == request::kClose;
    bool usable = !mustBeOpen || clpbGlob.clp_cursor_table[slot].open;
    return report(usable ? CursorStatus::ok : CursorStatus::notOpen);
}

int clp_reset_cursors(int count, bool release) {
    for (clp_cursor_entry& cursor : std::span(clpbGlob.clp_cursor_table).first(count)) {
        cursor.open = false;
        if (release && releaseColumns(cursor) != kGoOn) return kStop;
    }
    return kGoOn;
}

int clp_get_cursor_sqlstmt(int slot) {
    std::string_view text = fieldText(parameters<CursorParameters>().text);
    char*& copy = clpbGlob.clp_cursor_table[slot].statement;
    if (sqloAllocate(nullptr, text.size() + 1, 0, copy) != 0) return stopBackEnd();
    copyText({copy, text.size() + 1}, text);
    return kGoOn;
}

int clp_reset_cursor_sqlstmt(int slot) {
    // The slot forgets the pointer before the release, so the same block cannot be released twice.
    char* copy = std::exchange(clpbGlob.clp_cursor_table[slot].statement, nullptr);
    return copy == nullptr || sqlofmblk(nullptr, copy) == 0 ? kGoOn : stopBackEnd();
}

int releaseColumns(clp_cursor_entry& cursor) {
    cursor.ncols = 0;
    // A null area is also what tells OPEN to prepare the statement again.
    return releaseColumns(std::exchange(cursor.layout, nullptr),
                          std::exchange(cursor.area, nullptr));
}

int freeCursorSlot(int slot) {
    clp_cursor_entry& cursor = clpbGlob.clp_cursor_table[slot];
    // The empty name is what marks a slot as free.
    cursor.name[0] = '\0';
    if (int result = releaseColumns(cursor)) return result;
    return clp_reset_cursor_sqlstmt(slot);
}
