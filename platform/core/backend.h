// What a backend must do: present the console model and deliver input, sound
// and time. Everything else lives in the models and services.
#pragma once

#include <chrono>
#include <cstdint>
#include <string_view>

#include "platform/daytime.h"
#include "platform/model/console_model.h"
#include "platform/model/key_buffer.h"

namespace platform {

class Display;

class Backend {
public:
    virtual ~Backend() = default;

    // The attribute found under the cursor at start.
    virtual uint8_t InitialAttribute() { return 0x07; }
    // Show exactly this screen and cursor. Called at the terminal's pace, before
    // every wait for input and when the program ends.
    virtual void Present(const console::Model& screen) = 0;
    // Move waiting keystrokes (and breaks) into keys, waiting up to `wait` for
    // the first when none waits. Called often: must be cheap with wait 0.
    virtual void PollInput(KeyBuffer& keys, std::chrono::milliseconds wait) = 0;
    // Speaker tone at hertz, or off for 0.
    virtual void Tone(int hertz) = 0;
    virtual void Delay(int milliseconds) = 0;
    virtual daytime::TimeOfDay Now() = 0;
    // Standard output after the console is closed (the runtime error report).
    virtual void WriteStandardOutput(std::string_view text) = 0;
    // Where graphics is shown; null when there is no display to open.
    virtual Display* GraphicsDisplay() { return nullptr; }
};

// Further sources of keystrokes (a graphics window) while they are attached.
// When any is attached the backend is polled without waiting and the wait goes
// to the last attached source.
class InputSource {
public:
    virtual ~InputSource() = default;
    virtual void PollInput(KeyBuffer& keys, std::chrono::milliseconds wait) = 0;
};
void AttachInputSource(InputSource* source);
void DetachInputSource(InputSource* source);

// The backend of the running program (for services that need it, such as the
// graphics platform's presenter); null outside RunProgram.
Backend* CurrentBackend();

// Output that is not console text (graphics drawing) happened: the next
// keypressed polls without waiting, as after console output.
void NoteOutput();

}  // namespace platform
