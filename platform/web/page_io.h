// The web backend: the page's terminal widget as console and keyboard, its
// audio as speaker, its clock; the canvas is canvas_display.h. Built with
// Emscripten; the page's side is web/page.js, reached through the run's worker
// (web/program_worker.mjs) and page.h.
//
// The program runs in a worker of its own (web/program_worker.mjs) and looks
// for input in turns: in busy loops (polls without waiting) once a few
// milliseconds have passed since the last turn, by the time the pacer last
// looked at the clock, and whenever it waits, until input arrives. Built with
// Asyncify, a turn gives the worker's thread to the page's messages, in which
// input arrives; built without, input is in shared memory and a wait blocks
// the worker (web_wait). Their intervals are in the pacing table
// (platform/model/pacing.h).
#pragma once

#include <chrono>
#include <csignal>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/backend.h"
#include "platform/model/pacing.h"
#include "platform/term/frame_encoder.h"
#include "platform/term/key_decoder.h"

namespace web {

// Delays are turns of the page; the time of day is local time. Every read of
// the monotonic time is a call into the page, made as often as its readers
// look (the pacer every few polls, at its loop's pace).
class PageClock : public platform::Clock {
public:
    void Delay(int milliseconds) override;
    daytime::TimeOfDay Now() override;
    std::chrono::nanoseconds MonotonicNow() override;
    bool ReadIsCostly() const override { return true; }
    // The page's clock, read now, in milliseconds.
    double NowMs();
    // The time of the last read, in milliseconds.
    double LastMs() const { return last_ms_; }

private:
    double last_ms_ = 0;
};

// The page's turns and the keys typed on it, shared by the console and the canvas.
class Page {
public:
    // A turn when the last one is long enough ago at the clock's last read
    // (a working loop's poll comes after the pacer's look at it).
    void TurnIfDue();
    // A turn that lasts until input arrives or `milliseconds` have passed
    // (longer once the program is idle).
    void Wait(int milliseconds);
    // Wait for a positive `milliseconds`, otherwise TurnIfDue.
    void Turn(int milliseconds) {
        if (milliseconds > 0) {
            Wait(milliseconds);
        } else {
            TurnIfDue();
        }
    }
    // Something was shown: the program is not idle.
    void Shown() { rest_.Active(); }
    // Moves the keys that arrived during the turns into `keys`.
    void Deliver(platform::KeyBuffer& keys);
    platform::Clock& clock() { return clock_; }

private:
    double NowMs() { return clock_.NowMs(); }
    // After a turn that began (a turn without wait) or ended at `at_ms`: its
    // time and its keys noted.
    void Turned(double at_ms);

    double last_turn_ms_ = 0;
    bool turned_ = true;           // a turn since the last delivery (or none yet)
    platform::pacing::Rest rest_;  // for its waits
    PageClock clock_;
    term::KeyDecoder decoder_;
    std::vector<term::KeyEvent> events_;
    std::string buffer_ = std::string(64, '\0');  // one key's bytes, grown for a longer paste
};

// The terminal widget: frames as the terminal backend encodes them, keys as it
// decodes them (each key arrives whole, so a lone Esc is the Esc key at once).
class PageConsole : public platform::ConsoleIo {
public:
    explicit PageConsole(Page& page) : page_(page) {}
    Page& page() { return page_; }

    void Present(const console::Model& screen) override;
    void PollInput(platform::KeyBuffer& keys, std::chrono::milliseconds wait) override;
    // Input is taken only in turns, which PollInput takes and leaves
    // nothing behind: the flag is down after the first poll, and a working
    // loop's polls are answered inline but for one in every few, which is
    // asked (LookEvery 0) and takes a turn when due. Up before it, for keys
    // typed before the start.
    const volatile sig_atomic_t* InputArrival() override { return &arrival_; }
    std::chrono::milliseconds LookEvery() override { return std::chrono::milliseconds{0}; }
    void WriteStandardOutput(std::string_view text) override;

private:
    Page& page_;
    term::FrameEncoder encoder_;
    volatile sig_atomic_t arrival_ = 1;
};

// The page's audio: a square wave while a tone is on.
class PageSpeaker : public platform::ToneOutput {
public:
    ~PageSpeaker() override;
    void Tone(int hertz) override;
};

}  // namespace web
