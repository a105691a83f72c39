// The page's side of a run, built natively: page_io.cpp over a stand-in page
// (its imports, page.h) on a virtual clock. Input typed at a time is taken at
// the first turn from then on, as the page's messages arrive only in turns.
#include "platform/web/page_io.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/keys.h"
#include "platform/model/pacing.h"
#include "platform/web/page.h"

namespace {

struct FakePage {
    struct Typed {
        double at_ms;
        std::string bytes;
    };
    double now_ms = 0;
    std::deque<Typed> typed;        // in order of time
    std::deque<std::string> input;  // arrived in a turn, not yet taken
    std::vector<double> turns;      // when each turn began
    std::vector<int> waits;         // what each web_wait asked for
    int clock_reads = 0;
    std::string written;

    // The page's messages up to now arrive.
    void Turn() {
        turns.push_back(now_ms);
        while (!typed.empty() && typed.front().at_ms <= now_ms) {
            input.push_back(typed.front().bytes);
            typed.pop_front();
        }
    }
};

FakePage* g_page = nullptr;

}  // namespace

extern "C" {

void web_write(const char* bytes, int length) {
    g_page->written.append(bytes, static_cast<size_t>(length));
}

int web_take_input(char* buffer, int capacity) {
    if (g_page->input.empty()) return 0;
    const std::string& next = g_page->input.front();
    const int length = static_cast<int>(next.size());
    if (length > capacity) return length;
    std::memcpy(buffer, next.data(), next.size());
    g_page->input.pop_front();
    return length;
}

void web_yield() { g_page->Turn(); }

bool web_wait(int milliseconds) {
    FakePage& p = *g_page;
    p.waits.push_back(milliseconds);
    const double end = p.now_ms + milliseconds;
    const bool arrives = !p.typed.empty() && p.typed.front().at_ms <= end;
    p.now_ms = arrives ? std::max(p.now_ms, p.typed.front().at_ms) : end;
    p.Turn();
    return arrives;
}

void web_sleep(int milliseconds) {
    g_page->now_ms += milliseconds;
    g_page->Turn();
}

double web_now_ms() {
    ++g_page->clock_reads;
    return g_page->now_ms;
}

void web_tone(int) {}

}  // extern "C"

namespace {

class PageRun : public ::testing::Test {
protected:
    PageRun() { g_page = &fake; }
    ~PageRun() override { g_page = nullptr; }

    int Run(std::function<void()> program) {
        web::Page page;
        web::PageConsole console(page);
        web::PageSpeaker speaker;
        return platform::RunProgram(platform::Devices{console, speaker, page.clock()},
                                    std::move(program));
    }
    // A working loop, each step taking `step` of the page's time and writing
    // or not, until a key is seen or `most` steps are done: the time it was
    // seen, or -1.
    double WorkUntilAKey(double step_ms, bool writes, int most) {
        for (int i = 0; i < most; ++i) {
            fake.now_ms += step_ms;
            if (writes) {
                console::gotoxy(1, 1);
                console::write_int(i);
                console::write_char('%');
            } else {
                keyboard::note_work();
            }
            if (keyboard::keypressed()) return fake.now_ms;
        }
        return -1;
    }
    FakePage fake;
};

// A working loop of 1 us steps, writing at each or not: the page has a turn
// at most once per turn interval, and at least once within it and a look at
// the clock; the clock is read only at the pacer's looks, once in
// kClockLookEvery polls and write statements at most (but for the first few,
// as its stride grows). A key typed at 50.5 ms is taken at the turn after it.
TEST_F(PageRun, AWorkingLoopTurnsAtItsInterval) {
    constexpr double kStepMs = 0.001, kTypedMs = 50.5;
    const double interval = static_cast<double>(platform::pacing::kPageTurnInterval.count());
    for (bool writes : {false, true}) {
        SCOPED_TRACE(writes ? "writing" : "not writing");
        fake = FakePage{};
        fake.typed.push_back({kTypedMs, "k"});
        double seen = -1;
        uint8_t key = 0;
        int code = Run([&] {
            seen = WorkUntilAKey(kStepMs, writes, 1'000'000);
            key = keyboard::readkey();
        });
        EXPECT_EQ(code, 0);
        EXPECT_EQ(key, 'k');
        ASSERT_GE(seen, kTypedMs) << "the key is seen while the loop works";
        EXPECT_LE(seen, kTypedMs + interval + 1);
        ASSERT_GE(fake.turns.size(), 10u);
        for (size_t i = 1; i < fake.turns.size(); ++i) {
            const double gap = fake.turns[i] - fake.turns[i - 1];
            EXPECT_GE(gap, interval) << "turn " << i;
            EXPECT_LE(gap, interval + 1) << "turn " << i;
        }
        const double counted = (writes ? 3 : 1) * seen / kStepMs;  // a poll, two writes
        EXPECT_LT(fake.clock_reads, counted / platform::pacing::kClockLookEvery + 16);
    }
}

// An idle loop waits a poll interval at a time; after a second with nothing
// arriving and nothing shown it rests, a second at a time, and a key typed
// during a rest ends it at once. After the key waits are short again, and
// after something is shown as well.
TEST_F(PageRun, AnIdleLoopRestsAfterASecondAndInputEndsTheRest) {
    const int poll_wait = static_cast<int>(platform::pacing::kIdlePollWait.count());
    const int rest = static_cast<int>(platform::pacing::kRestWait.count());
    const size_t short_waits =
        static_cast<size_t>(platform::pacing::kRestAfter / platform::pacing::kIdlePollWait);
    fake.typed.push_back({3500, "a"});
    fake.typed.push_back({7500, "\x1b"});  // a lone Esc is the Esc key at once
    std::vector<double> seen;
    std::vector<uint8_t> taken;
    size_t after_key = 0, after_shown = 0;
    int code = Run([&] {
        while (!keyboard::keypressed()) {
        }
        seen.push_back(fake.now_ms);
        taken.push_back(keyboard::readkey());
        after_key = fake.waits.size();
        while (!keyboard::keypressed()) {
            if (after_shown == 0 && fake.now_ms >= 5200) {
                console::write_text("shown");
                after_shown = fake.waits.size();
            }
        }
        seen.push_back(fake.now_ms);
        taken.push_back(keyboard::readkey());
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(seen, (std::vector<double>{3500, 7500}));
    EXPECT_EQ(taken, (std::vector<uint8_t>{'a', 27}));
    ASSERT_GT(after_key, short_waits);
    ASSERT_GT(after_shown, after_key + short_waits);
    ASSERT_GT(fake.waits.size(), after_shown);
    auto waits = [&](size_t from, size_t to) {
        return std::vector<int>(fake.waits.begin() + static_cast<std::ptrdiff_t>(from),
                                fake.waits.begin() + static_cast<std::ptrdiff_t>(to));
    };
    // A second of poll waits, then rests up to the key, which ends the last.
    EXPECT_EQ(waits(0, short_waits), std::vector<int>(short_waits, poll_wait));
    EXPECT_EQ(waits(short_waits, after_key), std::vector<int>(after_key - short_waits, rest));
    EXPECT_EQ(after_key - short_waits, 3u);  // 1000-2000, 2000-3000, 3000-3500
    // The same after the key, until something is shown.
    EXPECT_EQ(waits(after_key, after_key + short_waits), std::vector<int>(short_waits, poll_wait));
    EXPECT_EQ(fake.waits[after_key + short_waits], rest);
    EXPECT_EQ(fake.waits[after_shown], poll_wait);
    EXPECT_NE(fake.written.find("shown"), std::string::npos);
}

// A paste longer than the page's first buffer, within the keyboard's backlog,
// reaches the program whole.
TEST_F(PageRun, ALongPasteArrivesWhole) {
    const std::string pasted(200, 'p');
    fake.typed.push_back({20, pasted + "q"});
    std::string got;
    int code = Run([&] {
        got += static_cast<char>(keyboard::readkey());
        while (keyboard::keypressed()) got += static_cast<char>(keyboard::readkey());
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(got, pasted + "q");
}

}  // namespace
