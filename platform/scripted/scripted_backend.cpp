#include "platform/scripted/scripted_backend.h"

#include "platform/keys.h"

namespace platform {

void ScriptedBackend::Press(uint16_t word, int after_polls) {
    script_.push_back(Step{word, false, after_polls, false});
}

void ScriptedBackend::Paste(std::string_view cp437_text, int after_polls) {
    for (char ch : cp437_text) {
        script_.push_back(
            Step{keys::ForCharacter(static_cast<uint8_t>(ch)), false, after_polls, true});
        after_polls = 0;
    }
}

void ScriptedBackend::Type(std::string_view cp437_text, int after_polls) {
    for (char ch : cp437_text) {
        Press(keys::ForCharacter(static_cast<uint8_t>(ch)), after_polls);
        after_polls = 0;
    }
}

void ScriptedBackend::Break(int after_polls) {
    script_.push_back(Step{0, true, after_polls, false});
}

void ScriptedBackend::Present(const console::Model& screen) {
    screen_ = screen;
    ++presents_;
}

void ScriptedBackend::PollInput(KeyBuffer& keys, std::chrono::milliseconds wait) {
    ++polls_;
    bool arrived = false;
    // A typed key waits for room in the buffer (the typist keeps pace); a
    // pasted one, and a break, arrive all the same.
    while (next_ < script_.size() && polls_since_key_ >= script_[next_].after_polls &&
           (keys.HasRoom() || script_[next_].pasted || script_[next_].is_break)) {
        const Step& step = script_[next_++];
        if (step.is_break) {
            keys.PushBreak();
        } else {
            keys.Push(step.word);
        }
        polls_since_key_ = 0;
        arrived = true;
    }
    if (arrived) {
        idle_waits_ = 0;
        return;
    }
    ++polls_since_key_;
    if (wait.count() > 0 && keys.Empty()) {
        // A program that merely checks once more (a closing keyboard flush)
        // goes on; one that keeps waiting with nothing left to come is stuck.
        if (next_ >= script_.size() && ++idle_waits_ > kIdleWaitsBeforeEnd) {
            EndScriptedRun();
        }
        now_ms_ += wait.count();
    }
}

void ScriptedBackend::Tone(int hertz) { tones_.push_back(ToneEvent{hertz, now_ms_}); }

void ScriptedBackend::Delay(int milliseconds) {
    if (milliseconds > 0) now_ms_ += milliseconds;
}

// Shown as a terminal shows it: at the cursor of the last presented screen,
// wrapping and scrolling over the whole screen whatever the window was.
void ScriptedBackend::WriteStandardOutput(std::string_view text) {
    stdout_.append(text);
    const int column = screen_.CursorColumn(), row = screen_.CursorRow();
    screen_.SetWindow(1, 1, console::Model::kColumns, console::Model::kRows);
    screen_.GotoXY(column, row);
    for (char ch : text) {
        if (ch == '\n') screen_.Put(13);
        screen_.Put(static_cast<uint8_t>(ch));
    }
}

}  // namespace platform
