/*
 * Hands out ranges of one fixed byte array, recorded as offsets and lengths in a free map and a
 * used map. Allocate moves a range from the first to the second and Free moves it back, joined to
 * its free neighbours. Together the maps cover the arena, and free_total_ stays the sum of the
 * free lengths.
 */
#include "platform/model/heap_arena.h"

#include <algorithm>

namespace heap {

Arena::Arena(int32_t size)
    : size_(std::max<int32_t>(0, size) & ~7),
      storage_(new std::byte[static_cast<size_t>(size_) + 8]),
      free_total_(size_) {
    if (size_ > 0) free_.emplace(0, static_cast<uint32_t>(size_));
}

void* Arena::Allocate(uint32_t size) {
    // Kept in 64 bits: 0xFFFFFFFF rounds up to 0x100000000, too large for a block, where 32 bits
    // would wrap to 0.
    uint64_t want = Round(size);
    if (want == 0) return nullptr;
    for (auto it = free_.begin(); it != free_.end(); ++it) {
        if (it->second < want) continue;
        uint32_t offset = it->first;
        uint32_t rest = it->second - static_cast<uint32_t>(want);
        free_.erase(it);
        if (rest > 0) free_.emplace(offset + static_cast<uint32_t>(want), rest);
        used_.emplace(offset, static_cast<uint32_t>(want));
        free_total_ -= static_cast<int32_t>(want);
        return storage_.get() + offset;
    }
    return nullptr;
}

bool Arena::Free(void* block, uint32_t size) {
    auto* p = static_cast<std::byte*>(block);
    if (p < storage_.get() || p >= storage_.get() + size_) return false;
    uint32_t offset = static_cast<uint32_t>(p - storage_.get());
    auto used = used_.find(offset);
    if (used == used_.end() || used->second != Round(size)) return false;
    uint32_t length = used->second;
    used_.erase(used);
    free_total_ += static_cast<int32_t>(length);

    auto next = free_.lower_bound(offset);
    if (next != free_.end() && next->first == offset + length) {
        length += next->second;
        // erase returns the block after the absorbed one, so std::prev(next) below is still the
        // free block before offset.
        next = free_.erase(next);
    }
    if (next != free_.begin()) {
        auto prev = std::prev(next);
        if (prev->first + prev->second == offset) {
            prev->second += length;
            return true;
        }
    }
    free_.emplace_hint(next, offset, length);
    return true;
}

int32_t Arena::LargestFree() const {
    uint32_t largest = 0;
    for (const auto& [offset, length] : free_) largest = std::max(largest, length);
    return static_cast<int32_t>(largest);
}

}  // namespace heap
