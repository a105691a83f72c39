// PC speaker: a square-wave tone while on. Where no sound device can be had,
// the terminal's bell stands in; never an error or a stall.
#pragma once

namespace speaker {

void sound(int hertz);         // tone on; below 19 Hz ignored
void delay(int milliseconds);  // waits
void nosound();                // tone off

}  // namespace speaker
