// What the terminal's terminfo entry says it can do (ncurses' terminfo
// library), kept apart from the rest and outside namespace term: <term.h>
// declares a struct term and a macro for every capability name.
#pragma once

namespace terminfo {

// Why the 80x25 screen cannot be drawn on this terminal, as the end of "the
// terminal ... ": the screen is drawn with ANSI (VT100) cursor addressing, so
// TERM=dumb, an entry without cursor addressing and one that addresses the
// cursor otherwise (TERM=vt52) are refused. Null when nothing says the
// screen cannot be drawn: also without TERM or without an entry.
const char* Unsuitable(const char* term_name);

}  // namespace terminfo
