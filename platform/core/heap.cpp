/*
 * Serves heap calls from the current context's arena and turns a refusal into a runtime error: 203
 * when no block fits, 204 when a block cannot be released.
 */
#include "platform/heap.h"

#include <algorithm>

#include "platform/core/context.h"
#include "platform/model/heap_arena.h"

namespace heap {

int32_t memavail() { return platform::core::Ctx().arena.FreeBytes(); }

int32_t maxavail() { return platform::core::Ctx().arena.LargestFree(); }

void* getmem(uint32_t size) {
    void* block = platform::core::Ctx().arena.Allocate(size);
    // Null is an error only for a nonzero size.
    if (block == nullptr && size != 0) platform::core::Fail(203, PLATFORM_CALLER_ADDRESS());
    return block;
}

void freemem(void* block, uint32_t size) {
    if (block == nullptr && size == 0) return;
    if (!platform::core::Ctx().arena.Free(block, size)) {
        platform::core::Fail(204, PLATFORM_CALLER_ADDRESS());
    }
}

}  // namespace heap
