#include "platform/speaker.h"

#include "platform/core/context.h"

namespace speaker {

void sound(int hertz) {
    if (hertz < 19) return;
    platform::core::Ctx().backend->Tone(hertz);
}

void delay(int milliseconds) {
    platform::core::Context& c = platform::core::Ctx();
    platform::core::PresentIfDirty(c);
    if (milliseconds > 0) c.backend->Delay(milliseconds);
}

void nosound() { platform::core::Ctx().backend->Tone(0); }

}  // namespace speaker
