// Keeps the memory of the extra blocks, one for each descriptor.
#include "backend/process/extra_blocks.h"

#include "vek/memory.h"

namespace {

/// Tells whether the descriptor names the block that is held for it.
bool refersToHeldBlock(size_t index) {
    const HeldBlock& block = clpbGlob.blocks[index];
    return block.message != nullptr &&
           block.reference == clpbGlob.cmdcb.bpblk_desc[index].reference;
}

int release(HeldBlock& block) {
    // An empty slot counts as released, with result 0. The slot is cleared even when freeing
    // fails, so the same address is not freed twice.
    int result = block.message != nullptr ? sqlofmblk(nullptr, block.message) : 0;
    block = {};
    return result;
}

}  // namespace

int clp_linkbpblk(MutableBytes* payload, unsigned short index) {
    *payload = {};
    // The range check must come first, since refersToHeldBlock indexes both arrays with the number
    // unchecked.
    if (index >= kMaxExtraBlocks || !refersToHeldBlock(index)) return 1;
    // The payload starts behind the 4-byte message header: a held block of 104 bytes yields 100.
    const HeldBlock& block = clpbGlob.blocks[index];
    *payload = {reinterpret_cast<uint8_t*>(block.message + 1), block.size - sizeof *block.message};
    return 0;
}

int holdBlock(size_t index) {
    BlockDescriptor& descriptor = clpbGlob.cmdcb.bpblk_desc[index];
    HeldBlock& block = clpbGlob.blocks[index];
    release(block);
    if (int result = sqloAllocate(nullptr, descriptor.size, 0, block.message)) return result;
    block.size = descriptor.size;
    block.reference = sqloMakeReference(block.message);
    // Replaces the value that came with the command, so that refersToHeldBlock matches from here
    // on.
    descriptor.reference = block.reference;
    return 0;
}

void releaseCommandBlocks() {
    for (size_t index = 0; index < kMaxExtraBlocks; ++index) {
        int result = refersToHeldBlock(index) ? release(clpbGlob.blocks[index]) : 0;
        // Cleared before the result is tested, so the descriptor whose release failed names no
        // block in the reply either.
        clpbGlob.cmdcb.bpblk_desc[index].reference = 0;
        if (result != 0) return;
    }
}

void releaseKeptBlocks() {
    for (HeldBlock& block : clpbGlob.blocks) release(block);
}
