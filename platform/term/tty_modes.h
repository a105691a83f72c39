// The terminal modes given back at the end.
#pragma once

#include <termios.h>

namespace term {

// Those found at start, unless they were already raw (line mode off: another
// program's, which shares the terminal and may end first): then line mode
// with echo as `stty sane` sets it, the editing characters kept.
termios CookedIfRaw(termios modes);

}  // namespace term
