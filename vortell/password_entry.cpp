#include <cstdint>
#include <string>

#include "platform/keyboard.h"
#include "platform/keys.h"
#include "platform/speaker.h"
#include "vortell/vortell.h"

namespace vortell {
namespace {

constexpr uint8_t kScanEsc = 1;
constexpr uint8_t kScanBackspace = 14;
constexpr uint8_t kScanEnter = 28;
constexpr uint8_t kFirstPrintable = 32;
constexpr uint8_t kLastPrintable = 126;

}  // namespace

void FlushKeyboard() {
    // An extended key comes as two codes; each is a keystroke of its own here.
    while (keyboard::keypressed()) keyboard::readkey();
}

uint16_t ReadKeystroke() { return keyboard::read_keystroke(); }

void Beep() {
    speaker::sound(250);
    speaker::delay(10);
    speaker::nosound();
}

std::string ReadPassword() {
    std::string text;
    uint8_t count = 0;
    bool done = false;

    FlushKeyboard();  // keys typed before the entry began
    while (!done) {
        if (!keyboard::keypressed()) continue;
        const uint16_t word = ReadKeystroke();
        // The scan code decides first: Esc, Enter and Backspace whatever the
        // character code; every other key by its character code.
        switch (keys::Scan(word)) {
            case kScanEsc:
                text = std::string(AbortMark);
                done = true;
                break;
            case kScanEnter:
                if (count == 0) {
                    Beep();
                } else {
                    done = true;
                }
                break;
            case kScanBackspace:
                if (count == 0) {
                    Beep();
                } else {
                    text.pop_back();
                    --count;
                }
                break;
            default: {
                const uint8_t ch = keys::Ascii(word);
                if (ch < kFirstPrintable || ch > kLastPrintable || count == MaxPasswordLength) {
                    Beep();
                } else {
                    text.push_back(static_cast<char>(ch));
                    ++count;
                }
            }
        }
    }
    FlushKeyboard();  // keys typed after the ending key
    return text;
}

}  // namespace vortell
