#include "platform/model/key_buffer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::KeyBuffer;
using platform::KeyEvent;

constexpr size_t kKept = KeyBuffer::kCapacity + KeyBuffer::kPendingCapacity;

// `count` keys with the words first, first + 1, ...
std::vector<KeyEvent> Keys(size_t count, uint16_t first) {
    std::vector<KeyEvent> keys;
    for (size_t i = 0; i < count; ++i) keys.push_back({static_cast<uint16_t>(first + i), false});
    return keys;
}

void Deliver(KeyBuffer& buffer, std::vector<KeyEvent> events) { buffer.Deliver(events); }

std::vector<uint16_t> TakeAll(KeyBuffer& buffer) {
    std::vector<uint16_t> words;
    while (!buffer.Empty()) words.push_back(buffer.Pop());
    return words;
}

std::vector<uint16_t> Words(size_t count, uint16_t first) {
    std::vector<uint16_t> words;
    for (const KeyEvent& e : Keys(count, first)) words.push_back(e.word);
    return words;
}

// A paste far past the bound: its first keys wait, the rest goes with one
// beep; while the program works through them, the paste's next pieces are
// dropped whole, while a key typed after it (with room for it) is kept.
TEST(KeyBuffer, AFloodKeepsItsBoundAndAKeyTypedAfterIt) {
    KeyBuffer buffer;
    Deliver(buffer, Keys(4096, 1000));
    EXPECT_EQ(buffer.TakeDropped(), 1);
    std::vector<uint16_t> taken{buffer.Pop(), buffer.Pop(), buffer.Pop()};
    Deliver(buffer, Keys(4, 9000));  // the paste's next piece: room for 3
    Deliver(buffer, Keys(1, 7));     // Esc, typed after it
    Deliver(buffer, Keys(3, 9100));  // room for 2 only
    Deliver(buffer, Keys(1, 8));
    EXPECT_EQ(buffer.TakeDropped(), 0) << "one beep for the whole burst";
    for (uint16_t w : TakeAll(buffer)) taken.push_back(w);
    std::vector<uint16_t> expected = Words(kKept, 1000);
    expected.push_back(7);
    expected.push_back(8);
    EXPECT_EQ(taken, expected);

    // Once the program caught up, a new burst is one of its own.
    Deliver(buffer, Keys(kKept + 1, 1));
    EXPECT_EQ(buffer.TakeDropped(), 1);
    EXPECT_EQ(TakeAll(buffer), Words(kKept, 1));
}

// Up to the bound nothing is lost, however the keys arrive.
TEST(KeyBuffer, KeysUpToTheBoundAllWait) {
    KeyBuffer buffer;
    Deliver(buffer, Keys(100, 1));
    Deliver(buffer, Keys(kKept - 100, 101));
    EXPECT_EQ(buffer.TakeDropped(), 0);
    EXPECT_FALSE(buffer.HasRoom());
    EXPECT_EQ(TakeAll(buffer), Words(kKept, 1));
}

// A break is marked at once, in an arrival that is dropped too.
TEST(KeyBuffer, ABreakInADroppedArrivalIsMarked) {
    KeyBuffer buffer;
    Deliver(buffer, Keys(kKept + 1, 1));
    buffer.Pop();
    std::vector<KeyEvent> with_break = Keys(3, 500);
    with_break[1] = {0, true};
    Deliver(buffer, with_break);
    EXPECT_TRUE(buffer.BreakMarked());
    EXPECT_EQ(TakeAll(buffer), Words(kKept - 1, 2));
}

}  // namespace
