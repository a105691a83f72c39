// The terminal's modes: those a program sets, and those it gives back.
#pragma once

#include <sys/types.h>
#include <termios.h>

namespace term {

// Input raw: bytes as typed, no echo, Ctrl-C/Ctrl-Z/Ctrl-\ and flow control
// keys read as keys. Output processing stays on, so "\n" still ends a line.
// The control characters the kernel never reads carry `holder`, the process
// that set them, so that another program sharing the terminal can tell them
// from its own and from those a program left behind.
termios RawModes(termios modes, pid_t holder);

// The process whose raw modes these are; 0 when no program of ours set them.
pid_t HolderOf(const termios& modes);

// Whether the terminal still has these modes (flags and control characters).
bool SameModes(const termios& a, const termios& b);

// What to give back of the modes found at start: those, unless they were
// already raw (line mode off: another program's, which shares the terminal
// and may end first). Raw ones of a holder still running stay its own; else
// line mode with echo as `stty sane` sets it, the editing characters kept.
termios GivenBack(termios found, bool holder_running);

}  // namespace term
