// The heap: one fixed arena. Sizes are rounded up to a multiple of 8; a freed
// block merges with free neighbours, so freeing every block restores the first
// memavail. A block that cannot be had ends the program with runtime error 203.
#pragma once

#include <cstdint>

namespace heap {

inline constexpr int32_t kDefaultArenaSize = 512 * 1024;

int32_t memavail();  // total free bytes
int32_t maxavail();  // largest free block
void* getmem(uint32_t size);
void freemem(void* block, uint32_t size);

}  // namespace heap
