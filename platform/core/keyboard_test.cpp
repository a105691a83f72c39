#include "platform/keyboard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/core/pacer.h"
#include "platform/core/run_state.h"
#include "platform/keys.h"
#include "platform/scripted/scripted_backend.h"
#include "platform/speaker.h"
#include "tests/support/scripted_run.h"

namespace {

using platform::ScriptedBackend;
using platform::testing::RunScripted;
using std::chrono::milliseconds;

TEST(Keyboard, ReadkeyGivesExtendedKeysInTwoCalls) {
    ScriptedBackend backend;
    backend.Press(keys::kF1);
    backend.Press(keys::ForCharacter('a'));
    std::vector<int> got;
    bool pending_after_zero = false;
    int code = RunScripted(backend, [&] {
        got.push_back(keyboard::readkey());
        pending_after_zero = keyboard::keypressed();
        got.push_back(keyboard::readkey());
        got.push_back(keyboard::readkey());
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(got, (std::vector<int>{0, 0x3B, 'a'}));
    EXPECT_TRUE(pending_after_zero);
}

TEST(Keyboard, ReadKeystrokeGivesWholeKeyWords) {
    ScriptedBackend backend;
    backend.Press(keys::kEsc);
    backend.Break();
    backend.Press(keys::kUp);
    std::vector<uint16_t> got;
    int code = RunScripted(backend, [&] {
        for (int i = 0; i < 3; ++i) got.push_back(keyboard::read_keystroke());
    });
    // The break's key word is 0; read_keystroke does not act on the mark.
    EXPECT_EQ(code, 0);
    EXPECT_EQ(got, (std::vector<uint16_t>{keys::kEsc, 0, keys::kUp}));
}

TEST(Keyboard, ReadkeyActsOnABreakBeforeTakingAKey) {
    ScriptedBackend backend;
    backend.Type("a");
    backend.Break();
    int taken = -1;
    bool waiting = false;
    int code = RunScripted(backend, [&] {
        waiting = keyboard::keypressed();  // does not act on the mark
        taken = keyboard::readkey();
    });
    EXPECT_TRUE(waiting);
    EXPECT_EQ(code, 255);
    EXPECT_EQ(taken, -1);
    EXPECT_EQ(backend.screen().RowText(1), "^C");
    EXPECT_EQ(backend.screen().CursorRow(), 2);
}

// A burst waits behind the fifteen keystrokes and reaches a program that
// reads on, whole and in order. Past 256 keys behind them the rest of the
// burst is dropped, with one beep; a break in it is marked all the same.
TEST(Keyboard, ABurstReachesTheProgramUpToItsBound) {
    std::string got;
    auto take_all = [&] {
        while (keyboard::keypressed()) got += static_cast<char>(keyboard::readkey());
    };
    std::string burst;
    for (int i = 0; i < 60; ++i) burst += static_cast<char>('a' + i % 26);
    ScriptedBackend backend;
    backend.Paste(burst);
    EXPECT_EQ(RunScripted(backend, take_all), 0);
    EXPECT_EQ(got, burst);
    EXPECT_TRUE(backend.tones().empty());

    const std::string kept(platform::KeyBuffer::kCapacity + platform::KeyBuffer::kPendingCapacity,
                           'k');
    ScriptedBackend overflow;
    overflow.Paste(kept + std::string(5000, 'd'));
    got.clear();
    EXPECT_EQ(RunScripted(overflow, take_all), 0);
    EXPECT_EQ(got, kept);
    EXPECT_EQ(overflow.tones(), (std::vector<ScriptedBackend::ToneEvent>{{800, 0}, {0, 50}}));

    ScriptedBackend broken;
    broken.Paste(kept + "dropped");
    broken.Break();
    got.clear();
    EXPECT_EQ(RunScripted(broken, take_all), 255);
    EXPECT_EQ(got, "");
    EXPECT_EQ(broken.screen().RowText(1), "^C");
}

TEST(Keyboard, KeypressedTakesNothing) {
    ScriptedBackend backend;
    backend.Type("z");
    int code = RunScripted(backend, [] {
        while (!keyboard::keypressed()) {
        }
        EXPECT_TRUE(keyboard::keypressed());
        EXPECT_EQ(keyboard::readkey(), 'z');
    });
    EXPECT_EQ(code, 0);
}

// A key at 25 ms is seen at 25 ms, by an idle loop (which waits for it) and
// by a working one (1 ms a step); what the working loop writes is shown
// within a frame of writing it, and before the program ends.
TEST(Keyboard, KeysAreSeenAtOnceAndWorkIsShownWithinAFrame) {
    for (bool working : {false, true}) {
        SCOPED_TRACE(working ? "working" : "idle");
        ScriptedBackend backend;
        backend.SetStepTime(milliseconds{1});
        backend.Press(keys::ForCharacter('k'), platform::When::At(milliseconds{25}));
        int64_t seen_at = -1;
        int last_step = -1;
        int code = RunScripted(backend, [&] {
            for (int step = 0; !keyboard::keypressed(); ++step) {
                if (!working) continue;
                console::gotoxy(1, 1);
                console::write_int(step);
                last_step = step;
            }
            seen_at = backend.now_ms();
        });
        EXPECT_EQ(code, 0);
        EXPECT_EQ(seen_at, 25);
        if (!working) continue;
        const std::vector<int64_t>& shown = backend.present_times();
        ASSERT_FALSE(shown.empty());
        int64_t last = 0;
        for (int64_t at : shown) {
            EXPECT_LE(at - last, 16 + 1) << "a frame at " << at;
            last = at;
        }
        EXPECT_EQ(backend.screen().RowText(1), std::to_string(last_step));
    }
}

// A working loop on virtual time, each step taking 1, 10 or 100 us and
// writing twice, and a key or a break that comes at 5 ms. Where the console
// signals arrivals (the terminal) it is seen at the first poll after it came.
// Where its flag stays down (the page) it is seen when a stretch of quick
// answers runs out: within kClockLookEvery polls, and, as the stride keeps
// looks at the clock (a look every stride writes, and every stride polls)
// within 0.5 ms of each other, within two such gaps and a step. Either way,
// while steps are short, most polls are answered inline; a break ends the run
// at the next write.
TEST(Keyboard, AWorkingLoopSeesAKeyWithinItsStride) {
    using Arrivals = ScriptedBackend::Arrivals;
    using std::chrono::microseconds, std::chrono::nanoseconds;
    const milliseconds due{5};
    for (Arrivals arrivals : {Arrivals::kSignalled, Arrivals::kHeldDown}) {
        for (microseconds step : {microseconds{1}, microseconds{10}, microseconds{100}}) {
            for (bool is_break : {false, true}) {
                SCOPED_TRACE(
                    std::string(arrivals == Arrivals::kSignalled ? "signalled" : "held down") +
                    ", step " + std::to_string(step.count()) + " us" +
                    (is_break ? ", break" : ", key"));
                ScriptedBackend backend;
                backend.SetArrivals(arrivals);
                if (is_break) {
                    backend.Break(platform::When::At(due));
                } else {
                    backend.Press(keys::ForCharacter('k'), platform::When::At(due));
                }
                nanoseconds seen{-1};
                int steps = 0;
                const int most = static_cast<int>(4 * due / step);  // a key never seen
                int code = RunScripted(backend, [&] {
                    for (; steps < most; ++steps) {
                        backend.Work(step);
                        console::gotoxy(1, 1);
                        console::write_int(steps);
                        console::write_char('%');
                        if (keyboard::keypressed()) {
                            seen = backend.now();
                            console::write_text(" seen");
                            break;
                        }
                    }
                });
                ASSERT_GE(seen, due) << "the key is seen while the loop works";
                EXPECT_EQ(code, is_break ? 255 : 0);
                EXPECT_EQ(backend.screen().RowText(1),
                          std::to_string(steps) + "% seen" + (is_break ? "^C" : ""));
                const nanoseconds late = seen - due;
                if (arrivals == Arrivals::kSignalled) {
                    EXPECT_LT(late, step);
                } else {
                    EXPECT_LT(late, platform::pacing::kClockLookEvery * step);
                    EXPECT_LE(late, 2 * microseconds{500} + step);
                }
                if (step <= microseconds{10}) {
                    EXPECT_LT(backend.input_polls() * 4, steps);
                }
            }
        }
    }
}

// Records the waits the keyboard asks for, and what was shown when it asked.
class WaitRecorder : public platform::ConsoleIo,
                     public platform::ToneOutput,
                     public platform::Clock {
public:
    platform::Devices devices() { return platform::Devices{*this, *this, *this}; }
    std::vector<int64_t> waits;
    std::string shown;
    std::vector<int64_t> delays;
    std::vector<std::string> shown_at_delay;
    void Present(const console::Model& screen) override { shown = screen.RowText(1); }
    uint16_t key = 0;               // given at the next poll
    bool signals_arrivals = false;  // InputArrival gives `arrival`
    volatile sig_atomic_t arrival = 0;
    const volatile sig_atomic_t* InputArrival() override {
        return signals_arrivals ? &arrival : nullptr;
    }
    milliseconds look_every = milliseconds::max();  // asked with the flag down
    milliseconds LookEvery() override { return look_every; }
    std::chrono::nanoseconds now{};
    void PollInput(platform::KeyBuffer& keys, milliseconds wait) override {
        waits.push_back(wait.count());
        arrival = 0;
        if (key != 0) keys.Push(key);
        key = 0;
    }
    void Tone(int) override {}
    void Delay(int milliseconds) override {
        delays.push_back(milliseconds);
        shown_at_delay.push_back(shown);
    }
    daytime::TimeOfDay Now() override { return {}; }
    std::chrono::nanoseconds MonotonicNow() override { return now; }
    void WriteStandardOutput(std::string_view) override {}
};

// An idle loop's poll waits (10 ms) so that it does not burn a core, the
// screen shown first; a working loop's poll, after output, does not; nor does
// the first poll after a key was taken (a closing flush goes on at once).
TEST(Keyboard, IdleLoopsWaitWorkingLoopsDoNot) {
    ScriptedBackend backend;
    backend.Press(keys::ForCharacter('q'), platform::When::At(milliseconds{100}));
    std::vector<int64_t> at;
    std::string shown_at_first_wait;
    int code = RunScripted(backend, [&] {
        auto poll = [&] {
            keyboard::keypressed();
            at.push_back(backend.now_ms());
        };
        console::write_text("step");
        poll();  // output since the last poll
        poll();  // idle
        shown_at_first_wait = backend.screen().RowText(1);
        poll();
        console::write_int(1);
        poll();
        platform::RunPacer().Output();  // drawing counts as output too
        poll();
        keyboard::readkey();  // waits for the key
        poll();               // a closing flush: one look
        poll();               // looking again: idle
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(at, (std::vector<int64_t>{0, 10, 20, 20, 20, 100, 110}));
    EXPECT_EQ(shown_at_first_wait, "step");
    EXPECT_EQ(backend.screen().RowText(1), "step1");
}

// After a second with nothing arriving and nothing shown, the waits of an
// idle loop's polls and of a wait for a key grow to a second; a key due
// during one ends it at once, and after it the waits are short again.
TEST(Keyboard, WaitsRestAfterASecondOfNothing) {
    struct Case {
        const char* name;
        bool busy_loop;  // polls keypressed until a key waits; else readkey waits
        int64_t short_wait_ms;
    } cases[] = {{"keypressed loop", true, 10}, {"readkey", false, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedBackend backend;
        backend.Press(keys::ForCharacter('a'), platform::When::At(milliseconds{3500}));
        backend.Press(keys::ForCharacter('b'), platform::When::At(milliseconds{6250}));
        std::vector<int64_t> taken_at;
        int code = RunScripted(backend, [&] {
            console::write_text("?");
            for (int i = 0; i < 2; ++i) {
                while (c.busy_loop && !keyboard::keypressed()) {
                }
                keyboard::readkey();
                taken_at.push_back(backend.now_ms());
            }
        });
        EXPECT_EQ(code, 0);
        EXPECT_EQ(taken_at, (std::vector<int64_t>{3500, 6250}));
        // The prompt shown at 0 and the first key taken at 3500 start the count.
        int rests = 0;
        for (const ScriptedBackend::PollWait& w : backend.poll_waits()) {
            const int64_t since = w.at_ms - (w.at_ms >= 3500 ? 3500 : 0);
            SCOPED_TRACE(w.at_ms);
            EXPECT_EQ(w.wait_ms, since >= 1000 ? 1000 : c.short_wait_ms);
            rests += w.wait_ms == 1000 ? 1 : 0;
        }
        EXPECT_EQ(rests, 3 + 2);  // from 1000, 2000, 3000; from 4500, 5500
    }
}

// A console that signals arrivals is asked without wait only after one; a
// poll that may wait asks it anyway.
TEST(Keyboard, PollsWithoutWaitAskOnlyAfterAnArrival) {
    WaitRecorder backend;
    backend.signals_arrivals = true;
    bool found_before = true, found_after = false, found_idle = true;
    platform::RunProgram(backend.devices(), [&] {
        keyboard::note_work();
        found_before = keyboard::keypressed();
        backend.key = keys::ForCharacter('a');
        backend.arrival = 1;
        keyboard::note_work();
        found_after = keyboard::keypressed();
        keyboard::readkey();
        keyboard::keypressed();  // one look, and nothing came
        found_idle = keyboard::keypressed();
    });
    EXPECT_FALSE(found_before);
    EXPECT_TRUE(found_after);
    EXPECT_FALSE(found_idle);
    EXPECT_EQ(backend.waits, (std::vector<int64_t>{0, 10}));
}

// A console whose flag stays down is asked by a working loop as often as it
// says: the page, whose input comes only in the turns its polls give, each
// time the quick answers run out; the terminal without arrival signals once
// per its interval; the terminal with them never.
TEST(Keyboard, AWorkingLoopAsksAFlagThatStaysDownAsOftenAsTheConsoleSays) {
    struct Case {
        const char* name;
        milliseconds every;
        std::chrono::nanoseconds step;  // on the console's clock
        size_t fewest, most;            // polls, none of them waiting
    };
    // On a clock that stands still the stretches grow to their longest.
    constexpr size_t kPolls = 10'000, kStretch = platform::pacing::kClockLookEvery;
    const Case cases[] = {
        {"every stretch, on a still clock",
         milliseconds{0},
         {},
         kPolls / kStretch,
         kPolls / kStretch + 8},
        {"once a millisecond, over 20 ms", milliseconds{1}, std::chrono::microseconds{2}, 10, 21},
        {"never", milliseconds::max(), std::chrono::microseconds{2}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WaitRecorder backend;
        backend.signals_arrivals = true;
        backend.look_every = c.every;
        int found = 0;
        platform::RunProgram(backend.devices(), [&] {
            for (size_t i = 0; i < kPolls; ++i) {
                backend.now += c.step;
                keyboard::note_work();
                found += keyboard::keypressed() ? 1 : 0;
            }
        });
        EXPECT_EQ(found, 0);
        EXPECT_GE(backend.waits.size(), c.fewest);
        EXPECT_LE(backend.waits.size(), c.most);
        EXPECT_EQ(std::count(backend.waits.begin(), backend.waits.end(), 0),
                  std::ssize(backend.waits));
    }
}

TEST(Speaker, DelayShowsTheScreenFirst) {
    WaitRecorder backend;
    platform::RunProgram(backend.devices(), [] {
        console::write_text("beep");
        speaker::delay(10);
        console::write_text("!");
    });
    EXPECT_EQ(backend.delays, std::vector<int64_t>{10});
    EXPECT_EQ(backend.shown_at_delay, std::vector<std::string>{"beep"});
    EXPECT_EQ(backend.shown, "beep!");  // and the final screen at the end
}

class Source : public platform::InputSource {
public:
    std::vector<int64_t> waits;
    uint16_t key = 0;
    void PollInput(platform::KeyBuffer& keys, milliseconds wait) override {
        waits.push_back(wait.count());
        if (key != 0) keys.Push(key);
        key = 0;
    }
};

TEST(Keyboard, TheLastAttachedSourceGetsTheWait) {
    WaitRecorder backend;
    Source first, last;
    last.key = keys::ForCharacter('m');
    int got = 0;
    platform::RunProgram(backend.devices(), [&] {
        platform::AttachInputSource(&first);
        platform::AttachInputSource(&last);
        got = keyboard::readkey();
        platform::DetachInputSource(&last);
        keyboard::keypressed();
        keyboard::keypressed();
        platform::DetachInputSource(&first);
    });
    EXPECT_EQ(got, 'm');
    ASSERT_EQ(backend.waits.size(), 3u);
    EXPECT_EQ(backend.waits, (std::vector<int64_t>{0, 0, 0}));
    EXPECT_EQ(last.waits.size(), 1u);
    EXPECT_GT(last.waits[0], 0);
    ASSERT_EQ(first.waits.size(), 3u);
    EXPECT_EQ(first.waits[0], 0);
    EXPECT_GT(first.waits[2], 0);
}

TEST(Keys, WordsForCharacters) {
    struct KeyCase {
        uint8_t code;
        uint16_t word;
    };
    const KeyCase kCases[] = {
        {'a', 0x1E61}, {'A', 0x1E41},  {'z', 0x2C7A}, {'1', 0x0231}, {'!', 0x0221}, {'0', 0x0B30},
        {' ', 0x3920}, {'~', 0x297E},  {'"', 0x2822}, {'?', 0x353F}, {'|', 0x2B7C}, {'=', 0x0D3D},
        {'_', 0x0C5F}, {8, 0x0E08},    {9, 0x0F09},   {13, 0x1C0D},  {27, 0x011B},  {1, 0x1E01},
        {26, 0x2C1A},  {0xCD, 0x00CD}, {127, 0x007F}, {0, 0x0000},
    };
    for (const KeyCase& c : kCases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(keys::ForCharacter(c.code), c.word);
    }
    EXPECT_EQ(keys::Ctrl('C'), 0x2E03);
    EXPECT_EQ(keys::Ctrl('c'), 0x2E03);
    EXPECT_EQ(keys::Alt('X'), 0x2D00);
    // Every printable character has a key.
    for (int code = 32; code <= 126; ++code) EXPECT_NE(keys::Scan(keys::ForCharacter(code)), 0);
}

}  // namespace
