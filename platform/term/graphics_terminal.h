// What a display that draws in the terminal takes from it: the bytes out,
// its size, the reports it sends, and the text screen put aside while the
// graphics cover it (the terminal backend; a scripted one in tests).
#pragma once

#include <chrono>
#include <string_view>
#include <vector>

#include "platform/model/key_buffer.h"
#include "platform/term/key_decoder.h"

namespace term {

struct TerminalSize {
    int columns = 0, rows = 0;
    int width = 0, height = 0;  // the text area in pixels; 0 when not told
};

class GraphicsTerminal {
public:
    virtual ~GraphicsTerminal() = default;
    virtual void Write(std::string_view bytes) = 0;
    virtual TerminalSize Size() = 0;
    // The reports that came, waiting up to `wait` for the first: a key typed
    // meanwhile ends the wait too, and waits for the next PollKeys.
    virtual std::vector<Report> ReadReports(std::chrono::milliseconds wait) = 0;
    // The keys typed, as the console's own poll takes them.
    virtual void PollKeys(platform::KeyBuffer& keys, std::chrono::milliseconds wait) = 0;
    // The text screen is put aside: not drawn until ShowText. `leave` puts the
    // terminal's screen and modes back as the text had them, `enter` takes them
    // again; both outlive the graphics, as the terminal writes `leave` at every
    // way out and at a stop, `enter` after a continue.
    virtual void HideText(const char* leave, const char* enter) = 0;
    // `leave` written, and the text screen drawn whole again at once.
    virtual void ShowText() = 0;
    // True once after what the terminal showed was lost (continued after a
    // stop, or resized) since the text was put aside or the last call.
    virtual bool TakeGraphicsLost() = 0;
};

}  // namespace term
