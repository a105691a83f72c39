// The heap as state: one fixed arena, first fit, free blocks merged.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

namespace heap {

class Arena {
public:
    explicit Arena(int32_t size);

    // Null when no free block is large enough (size rounded up to 8; 0 gives null).
    void* Allocate(uint32_t size);
    // False (and nothing changed) unless block and size are exactly a live allocation.
    bool Free(void* block, uint32_t size);

    int32_t FreeBytes() const { return free_total_; }
    int32_t LargestFree() const;

private:
    static uint64_t Round(uint32_t size) { return (uint64_t{size} + 7) & ~uint64_t{7}; }

    int32_t size_;
    std::unique_ptr<std::byte[]> storage_;
    std::map<uint32_t, uint32_t> free_;  // offset -> length, in address order
    std::map<uint32_t, uint32_t> used_;  // offset -> length
    int32_t free_total_;
};

}  // namespace heap
