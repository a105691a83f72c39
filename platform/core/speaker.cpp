/*
 * Passes tones and delays to the current run's devices; pitches below 19 hertz are dropped, so a
 * tone already sounding goes on.
 */
#include "platform/speaker.h"

#include "platform/core/context.h"

namespace speaker {

void sound(int hertz) {
    if (hertz < 19) return;
    platform::core::Ctx().devices.tone.Tone(hertz);
}

void delay(int milliseconds) {
    platform::core::Context& c = platform::core::Ctx();
    c.pacer.BeforeWait();
    if (milliseconds > 0) c.devices.clock.Delay(milliseconds);
}

void nosound() { platform::core::Ctx().devices.tone.Tone(0); }

}  // namespace speaker
