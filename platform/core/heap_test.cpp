/*
 * Checks the heap at two levels. The HeapArena tests drive an arena directly, where a refusal
 * shows as null or false. The Heap tests call the service inside scripted runs, where the same
 * refusal ends the run with an exit code and a message.
 */
#include "platform/heap.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/model/heap_arena.h"
#include "platform/scripted/scripted_backend.h"
#include "tests/support/scripted_run.h"

namespace {

using platform::ScriptedBackend;
using platform::testing::RunScripted;

TEST(HeapArena, RoundsToEightAndTakesTheFirstFit) {
    heap::Arena arena(1024);
    EXPECT_EQ(arena.FreeBytes(), 1024);
    auto* a = static_cast<std::byte*>(arena.Allocate(1));
    auto* b = static_cast<std::byte*>(arena.Allocate(9));
    auto* c = static_cast<std::byte*>(arena.Allocate(8));
    EXPECT_EQ(b - a, 8);
    EXPECT_EQ(c - b, 16);
    EXPECT_EQ(arena.FreeBytes(), 1024 - 32);
    EXPECT_EQ(arena.Allocate(0), nullptr);

    // Size 9 matches the 16 bytes reserved for b, since sizes are rounded on release as well.
    ASSERT_TRUE(arena.Free(b, 9));
    EXPECT_EQ(arena.Allocate(16), b);  // the hole, not the end
    EXPECT_EQ(arena.Allocate(1024), nullptr);
    EXPECT_EQ(arena.LargestFree(), 1024 - 32);
}

TEST(HeapArena, FreeingEverythingInAnyOrderRestoresOneBlock) {
    for (int order = 0; order < 3; ++order) {
        SCOPED_TRACE(order);
        heap::Arena arena(4096);
        std::vector<void*> blocks;
        // The sizes add up to 2460 bytes and rounding adds at most 7 to each of the 40, so all fit
        // in 4096 and no entry is null.
        for (uint32_t size = 1; size <= 40; ++size) blocks.push_back(arena.Allocate(size * 3));
        std::vector<size_t> sequence;
        for (size_t i = 0; i < blocks.size(); ++i) sequence.push_back(i);
        if (order == 1) std::reverse(sequence.begin(), sequence.end());
        if (order == 2) {  // every other one first: holes that must merge from both sides
            // Indices 1, 3, 5 and so on go first, so freeing index 2 later has to join the holes
            // of 1 and 3.
            std::stable_partition(sequence.begin(), sequence.end(), [](size_t i) { return i % 2; });
        }
        // Free needs the size asked for at allocation: index 4 goes back with 15 bytes.
        for (size_t i : sequence)
            ASSERT_TRUE(arena.Free(blocks[i], static_cast<uint32_t>(i + 1) * 3));
        EXPECT_EQ(arena.FreeBytes(), 4096);
        EXPECT_EQ(arena.LargestFree(), 4096);
    }
}

TEST(HeapArena, RefusesBlocksItDidNotGive) {
    heap::Arena arena(256);
    void* a = arena.Allocate(16);
    int outside = 0;
    EXPECT_FALSE(arena.Free(&outside, 16));
    EXPECT_FALSE(arena.Free(a, 24));  // wrong size
    // An address inside a live block is refused; only its start will do.
    EXPECT_FALSE(arena.Free(static_cast<std::byte*>(a) + 8, 8));
    EXPECT_TRUE(arena.Free(a, 16));
    EXPECT_FALSE(arena.Free(a, 16));  // twice
    EXPECT_EQ(arena.FreeBytes(), 256);
}

TEST(Heap, ServiceInARun) {
    ScriptedBackend backend;
    int32_t first = 0, during = 0, after = 0, largest = 0;
    int code = RunScripted(backend, [&] {
        first = heap::memavail();
        void* a = heap::getmem(100);
        void* b = heap::getmem(3);
        during = heap::memavail();
        heap::freemem(a, 100);
        largest = heap::maxavail();
        heap::freemem(b, 3);
        after = heap::memavail();
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(first, heap::kDefaultArenaSize);
    // The requests for 100 and 3 bytes take 104 and 8.
    EXPECT_EQ(during, first - 104 - 8);
    // The hole left by a cannot join the free space at the end while b lies between them, so the
    // largest block is still that end.
    EXPECT_EQ(largest, first - 104 - 8);
    EXPECT_EQ(after, first);
}

TEST(Heap, FailuresAreRuntimeErrors) {
    struct FailCase {
        const char* name;
        void (*body)();
        int code;
    };
    const FailCase kCases[] = {
        {"more than the arena", [] { heap::getmem(5000); }, 203},
        {"arena used up",
         [] {
             // Four blocks fit in 4096 bytes; the fifth finds 96 left, and its error is the only
             // way out of the loop.
             for (;;) heap::getmem(1000);
         },
         203},
        {"block not from the heap",
         [] {
             static char outside[8];
             heap::freemem(outside, 8);
         },
         204},
        {"freed twice",
         [] {
             void* a = heap::getmem(8);
             heap::freemem(a, 8);
             heap::freemem(a, 8);
         },
         204},
    };
    for (const FailCase& c : kCases) {
        SCOPED_TRACE(c.name);
        ScriptedBackend backend;
        platform::RunOptions options;
        // Small enough that a request for 5000 bytes fails at once.
        options.heap_size = 4096;
        EXPECT_EQ(RunScripted(backend, c.body, options), c.code);
        EXPECT_TRUE(
            backend.standard_output().starts_with("Runtime error " + std::to_string(c.code)));
    }
}

TEST(Heap, EachRunStartsWithAFreshArena) {
    ScriptedBackend backend;
    RunScripted(backend, [] { heap::getmem(64); });  // never freed
    int32_t free_bytes = 0;
    // The backend is the same one, so the full size must come from the new run.
    RunScripted(backend, [&] { free_bytes = heap::memavail(); });
    EXPECT_EQ(free_bytes, heap::kDefaultArenaSize);
}

}  // namespace
