// Setting the pointer slots of parameter blocks.

#include "backend/admin/pointer_slots.h"

#include "backend/process/extra_blocks.h"
#include "vek/memory.h"

void pointAtArea(be32& slot, const void* area, bool set) {
    sqlo_reference own = area != nullptr ? sqloMakeReference(area) : 0;
    slot = set || slot == own ? own : 0;
}

void pointAtBlock(be32& slot, unsigned short index, bool set) {
    MutableBytes payload;
    clp_linkbpblk(&payload, index);
    pointAtArea(slot, payload.data(), set);
}

void pointAtMedia(MediaList& list, bool inBlock, unsigned short index, const void* inlineEntries,
                  bool set) {
    if (list.type == media::kInline) {
        pointAtArea(list.entries, inlineEntries, set);
    } else if (inBlock && (!set || clpbGlob.cmdcb.bpblk_flag != 0)) {
        pointAtBlock(list.entries, index, set);
    } else {
        list.entries = 0;
    }
}

bool pointAtColumns(ColumnList& list, const ColumnNames& names, const void* table) {
    if (list.count < 0 || list.count > int{kMaxListedColumns}) return false;
    if (list.method == columns::kByTable && table != nullptr) {
        pointAtArea(list.columns[0].target, table);
    }
    if (list.method != columns::kByName) return true;
    for (int i = 0; i < list.count; ++i) {
        if (!isTerminated(names[i])) return false;
        pointAtArea(list.columns[i].target, names[i]);
    }
    return true;
}
