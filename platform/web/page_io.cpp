/*
 * Carries keys, screen text, tones and time between a program and the page. A console poll first
 * takes a turn if one is due, which sets `turned_`, and then Deliver drains the waiting input
 * through the decoder into the key buffer; without a turn since its last run Deliver does nothing.
 */
#include "platform/web/page_io.h"

#include <string>

#include "platform/web/page.h"

namespace web {

void Page::TurnIfDue() {
    // The last reading is reused, so this check makes no call into the page; it sees time pass
    // only when something else reads the clock.
    const double now = clock_.LastMs();
    if (now - last_turn_ms_ < static_cast<double>(platform::pacing::kPageTurnInterval.count()))
        return;
    web_yield();
    Turned(now);
}

void Page::Wait(int milliseconds) {
    const std::chrono::milliseconds wait =
        rest_.Wait(std::chrono::milliseconds{milliseconds}, static_cast<int64_t>(NowMs() * 1e6));
    if (web_wait(static_cast<int>(wait.count()))) rest_.Active();
    Turned(NowMs());
}

void Page::Turned(double at_ms) {
    last_turn_ms_ = at_ms;
    turned_ = true;
}

void Page::Deliver(platform::KeyBuffer& keys) {
    if (!turned_) return;
    turned_ = false;
    for (int n; (n = web_take_input(buffer_.data(), static_cast<int>(buffer_.size()))) != 0;) {
        // Input that does not fit stays with the page, so the loop asks again after growing: 201
        // bytes against a buffer of 64 take two calls.
        if (n > static_cast<int>(buffer_.size())) {
            buffer_.resize(static_cast<size_t>(n));
            continue;
        }
        // What the key leaves held (a lone Esc) is decided at once.
        decoder_.Feed(std::string_view(buffer_.data(), static_cast<size_t>(n)), 0, events_);
        decoder_.Advance(platform::pacing::kEscTimeout.count(), events_);
        keys.Deliver(events_);
    }
}

void PageConsole::Present(const console::Model& screen) {
    std::string bytes = encoder_.Next(screen);
    // With nothing to send, Shown is not called, so such frames do not keep an idle program from
    // resting.
    if (bytes.empty()) return;
    web_write(bytes.data(), static_cast<int>(bytes.size()));
    page_.Shown();
}

void PageConsole::PollInput(platform::KeyBuffer& keys, std::chrono::milliseconds wait) {
    page_.Turn(static_cast<int>(wait.count()));
    page_.Deliver(keys);
    arrival_ = 0;
}

void PageConsole::WriteStandardOutput(std::string_view text) {
    // The widget takes "\n" as a line feed only: a line end without its
    // carriage return gets one, as a terminal's output processing would add.
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Only a bare line feed is changed: "a\nb\r\n" goes out as "a\r\nb\r\n".
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    web_write(out.data(), static_cast<int>(out.size()));
}

PageSpeaker::~PageSpeaker() { web_tone(0); }

void PageSpeaker::Tone(int hertz) { web_tone(hertz); }

void PageClock::Delay(int milliseconds) {
    if (milliseconds > 0) web_sleep(milliseconds);
}

daytime::TimeOfDay PageClock::Now() { return daytime::FromSystemClock(); }

std::chrono::nanoseconds PageClock::MonotonicNow() {
    return std::chrono::nanoseconds{static_cast<int64_t>(NowMs() * 1e6)};
}

// Keeps the reading for LastMs, which TurnIfDue compares.
double PageClock::NowMs() { return last_ms_ = web_now_ms(); }

}  // namespace web
