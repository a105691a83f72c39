// What a program runs on: the console's own I/O and small providers (tone,
// clock, graphics display), put together by the start-up code of each kind of
// program. Everything else lives in the models and services.
#pragma once

#include <chrono>
#include <csignal>
#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/daytime.h"
#include "platform/heap.h"
#include "platform/model/console_model.h"
#include "platform/model/key_buffer.h"

namespace platform {

class Display;

// Where the console is shown and its keys come from.
class ConsoleIo {
public:
    virtual ~ConsoleIo() = default;

    // The attribute found under the cursor at start.
    virtual uint8_t InitialAttribute() { return 0x07; }
    // Show exactly this screen and cursor. Called at the pacer's rule (pacing.h).
    virtual void Present(const console::Model& screen) = 0;
    // Move waiting keystrokes (and breaks) into keys, waiting up to `wait` for
    // the first when none waits. Called often: must be cheap with wait 0.
    virtual void PollInput(KeyBuffer& keys, std::chrono::milliseconds wait) = 0;
    // A flag that is raised (from a signal handler) whenever input may have
    // come, and stays raised while some is held back; PollInput lowers it
    // when it looks. While it is down a PollInput without wait would find
    // nothing, so a working loop's keyboard poll need not call it. Null when
    // the console has no such flag: every poll then calls PollInput.
    virtual const volatile sig_atomic_t* InputArrival() { return nullptr; }
    // How often a working loop asks the console while its flag is down: never
    // (the flag tells), or at most once per this (a console whose input comes
    // only when it is asked, or that cannot signal all of it).
    virtual std::chrono::milliseconds LookEvery() { return std::chrono::milliseconds::max(); }
    // True once after the device lost what it showed (resized, or continued
    // after a stop): the screen is then shown whole again, at the pacer's rule.
    virtual bool TakeScreenLost() { return false; }
    // Standard output after the console is closed (the runtime error report).
    virtual void WriteStandardOutput(std::string_view text) = 0;
};

// The speaker.
class ToneOutput {
public:
    virtual ~ToneOutput() = default;
    virtual void Tone(int hertz) = 0;  // 0: off
};

// Waiting, the time of day and the one clock that everything timed reads.
class Clock {
public:
    virtual ~Clock() = default;
    virtual void Delay(int milliseconds) = 0;
    virtual daytime::TimeOfDay Now() = 0;
    // Time from an arbitrary start, never going back.
    virtual std::chrono::nanoseconds MonotonicNow() = 0;
    // Whether a read is a call out of the program (the page's): the pacer
    // then reads less often in a fast loop.
    virtual bool ReadIsCostly() const { return false; }
};

// Told of each text file the program finished: closed, whole, under its name
// (platform/files.h). Not told of one that failed or was left unfinished.
class FileWatcher {
public:
    virtual ~FileWatcher() = default;
    virtual void Finished(std::string_view name) = 0;  // the name the program created
};

// One program's devices (not owned). No display: graphics is not detected.
// No file watcher: files are written and no one is told.
struct Devices {
    ConsoleIo& console;
    ToneOutput& tone;
    Clock& clock;
    Display* display = nullptr;
    FileWatcher* files = nullptr;
};

// Further sources of keystrokes (a graphics window) while they are attached.
// When any is attached the console is polled without waiting and the wait goes
// to the last attached source.
class InputSource {
public:
    virtual ~InputSource() = default;
    virtual void PollInput(KeyBuffer& keys, std::chrono::milliseconds wait) = 0;
};

struct RunOptions {
    int32_t heap_size = heap::kDefaultArenaSize;
};

// Runs one program on these devices, every piece of program-wide platform
// state fresh: console (80x25, whole-screen window, attribute from the
// console, blink cleared), empty keyboard, fresh heap, break handling on, the
// services' own state (run_state.h). Returns the exit code. Presents the final
// screen.
int RunProgram(const Devices& devices, std::function<void()> program,
               const RunOptions& options = {});

}  // namespace platform
