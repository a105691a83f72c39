#include "platform/web/page_io.h"

#include <string>

#include "platform/core/pacer.h"
#include "platform/web/page.h"

namespace web {

void Page::TurnIfDue() {
    // A look at the clock costs a call into the page: busy loops that poll
    // every microsecond look only now and then.
    if (++polls_ < skip_.value()) return;
    polls_ = 0;
    const double now = NowMs();
    skip_.Looked(static_cast<int64_t>(now * 1e6));
    if (now - last_turn_ms_ < static_cast<double>(platform::pacing::kPageTurnInterval.count()))
        return;
    web_yield();
    Turned();
}

void Page::Wait(int milliseconds) {
    const std::chrono::milliseconds wait =
        rest_.Wait(std::chrono::milliseconds{milliseconds}, static_cast<int64_t>(NowMs() * 1e6));
    if (web_wait(static_cast<int>(wait.count()))) rest_.Active();
    Turned();
}

void Page::Turned() {
    clock_.Turned();
    last_turn_ms_ = NowMs();
    turned_ = true;
}

void Page::Deliver(platform::KeyBuffer& keys) {
    if (!turned_) return;
    turned_ = false;
    for (int n; (n = web_take_input(buffer_.data(), static_cast<int>(buffer_.size()))) != 0;) {
        if (n > static_cast<int>(buffer_.size())) {
            buffer_.resize(static_cast<size_t>(n));
            continue;
        }
        // What the key leaves held (a lone Esc) is decided at once.
        decoder_.Feed(std::string_view(buffer_.data(), static_cast<size_t>(n)), 0, events_);
        decoder_.Advance(term::kEscTimeoutMs, events_);
        keys.Deliver(events_);
    }
}

void PageConsole::Present(const console::Model& screen) {
    std::string bytes = encoder_.Next(screen);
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
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    web_write(out.data(), static_cast<int>(out.size()));
}

PageSpeaker::~PageSpeaker() { web_tone(0); }

void PageSpeaker::Tone(int hertz) { web_tone(hertz); }

void PageClock::Delay(int milliseconds) {
    if (milliseconds > 0) web_sleep(milliseconds);
    Turned();
}

daytime::TimeOfDay PageClock::Now() { return daytime::FromSystemClock(); }

std::chrono::nanoseconds PageClock::MonotonicNow() {
    if (reads_left_ > 0) {
        --reads_left_;
        return last_;
    }
    reads_left_ = kCoarseReads;
    last_ = std::chrono::nanoseconds{static_cast<int64_t>(web_now_ms() * 1e6)};
    return last_;
}

double PageClock::ExactMs() { return web_now_ms(); }

}  // namespace web
