// The terminal backend: the controlling terminal as console and keyboard.
//
// The 80x25 screen is drawn at the terminal's top-left in its normal screen
// (not the alternate one), so that what the program leaves stays after it ends
// with the shell's prompt at the cursor. Raw input (no echo, no signal keys:
// Ctrl-C is read as Ctrl-Break). The terminal's modes come back on every way
// out: destruction, exit, every signal whose default ends the process
// (restored and an unfinished result file removed, then the signal's own
// action), a crash (restored, then the handler from before), and while stopped
// by SIGTSTP; but only while the terminal still has the modes set here (a
// second program on it keeps its own). An ending signal the parent ignored
// stays ignored. The terminal's end of input (a hang-up) ends the program as
// SIGHUP does, whatever the mask; where SIGHUP is ignored (nohup) the program
// goes on without input until it waits for a key, which ends it
// (kHungUpCode). After every SIGCONT, and after a SIGTSTP whose stop the
// kernel dropped, the terminal is made raw again and, as after SIGWINCH, the
// screen is shown whole again at the pacer's next frame. SIGINT from outside
// marks a break. These handlers wake a wait for input through a pipe of their
// own, so a signal is acted on at once even while the program rests in a long
// wait. SIGXFSZ is ignored, so that a write past a file-size limit
// fails instead. Input arrival is signalled (SIGIO from the terminal, to the
// thread that opened it), so that a poll without wait reads only when
// something came; a SIGIO sent from outside ends the program as the other
// ending signals do. The signals these rely on are unblocked, whatever mask
// the program inherited. Set-up started in the background waits there, saying
// nothing (stopped by SIGTTOU), until the shell brings it to the foreground.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/backend.h"
#include "platform/term/frame_encoder.h"
#include "platform/term/glyphs.h"
#include "platform/term/graphics_terminal.h"
#include "platform/term/key_decoder.h"

namespace term {

class TtyBackend : public platform::ConsoleIo, public GraphicsTerminal {
public:
    // Takes over the terminal on these descriptors (kept open, not owned).
    // Its waits and the Esc key's timeout read `clock` (the run's, not owned).
    // A terminal smaller than 80x25 is asked to grow, and waited for while it
    // stays smaller (Ctrl-C ends the wait and the program). Null, with the
    // reason in `error`, when they are no terminal or one that cannot place
    // its cursor; the terminal is then as it was.
    static std::unique_ptr<TtyBackend> Open(int in_fd, int out_fd, platform::Clock& clock,
                                            std::string& error);
    // The same on the controlling terminal (/dev/tty, owned); without one, on
    // standard input and output where they are a terminal.
    static std::unique_ptr<TtyBackend> OpenControllingTerminal(platform::Clock& clock,
                                                               std::string& error);
    ~TtyBackend() override;
    // What a signal that ends the program undoes besides the terminal's modes
    // (async-signal-safe), called before the signal's own action.
    static void SetEndingSignalCleanup(void (*cleanup)());

    void Present(const console::Model& screen) override;
    void PollInput(platform::KeyBuffer& keys, std::chrono::milliseconds wait) override;
    void WriteStandardOutput(std::string_view text) override;
    const volatile sig_atomic_t* InputArrival() override;
    std::chrono::milliseconds LookEvery() override;
    bool TakeScreenLost() override { return std::exchange(screen_lost_, false); }

    // The exit code where the terminal hung up while the hang-up was ignored
    // (nohup), at the program's next wait for a key: 128 + SIGHUP, as a shell
    // reports a hang-up.
    static constexpr int kHungUpCode = 129;

    // The terminal's bell: the speaker where there is no sound device.
    void Bell() { WriteAll("\a"); }
    // Text for the terminal itself at its cursor, outside the program's screen.
    void WriteToTerminal(std::string_view text) { WriteAll(text); }
    // Readable whenever a signal wants the terminal looked at (a break, a
    // resize, a continue, an arrival): another source's wait for input ends
    // on it too, then takes its wake-ups; -1 when there is none. The flags
    // behind it stay up until the terminal is looked at.
    static int WakeDescriptor();
    static void TakeWakeUps();

    // Graphics drawn in the terminal (graphics_terminal.h).
    void Write(std::string_view bytes) override { WriteAll(bytes); }
    TerminalSize Size() override;
    std::vector<Report> ReadReports(std::chrono::milliseconds wait) override;
    void PollKeys(platform::KeyBuffer& keys, std::chrono::milliseconds wait) override {
        PollInput(keys, wait);
    }
    void HideText(const char* leave, const char* enter) override;
    void ShowText() override;
    bool TakeGraphicsLost() override;

private:
    TtyBackend(int in_fd, int out_fd, int owned_fd, platform::Clock& clock);
    [[gnu::noinline]] void LookAtTerminal(platform::KeyBuffer& keys,
                                          std::chrono::milliseconds wait);
    bool ReadInput(int64_t now_ms);  // false when nothing was there
    void KeepReports();
    void Deliver(platform::KeyBuffer& keys);
    void WriteAll(std::string_view bytes);
    int64_t NowMs() {
        return std::chrono::duration_cast<std::chrono::milliseconds>(clock_.MonotonicNow()).count();
    }

    int in_fd_, out_fd_, owned_fd_;
    int saved_status_flags_ = -1;  // the descriptor's flags before O_ASYNC; -1 when not signalled
    GlyphTable glyphs_;  // for the locale's character set; before the encoder that keeps it
    FrameEncoder encoder_;
    platform::Clock& clock_;
    KeyDecoder decoder_;
    std::vector<KeyEvent> events_;
    bool screen_lost_ = false;              // resized or continued since the pacer last asked
    bool input_ended_ = false;              // hung up, with the hang-up ignored
    std::vector<Report> reports_;           // the terminal's, until ReadReports takes them
    std::optional<console::Model> hidden_;  // while the text is put aside: its last screen
};

}  // namespace term
