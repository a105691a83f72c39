// A tiny program for the terminal backend's end-to-end tests. Its first
// argument picks what it does:
//   screen  draws a box and a few glyphs, ends with the cursor at row 6
//   keys    shows its pid on row 1, then the key word of every key typed, one per
//           row from row 3, until 'q'
//   file    begins writing OUT.TXT, then as keys (the file unfinished until 'q')
//   idle    polls keypressed without output until a key, then ends
//   error   writes "abc" on row 3, then stops with runtime error 106
//   tone    a short tone, then ends
//   crash   writes to a read-only page (a crash, as a fault in the program would be)
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/runtime.h"
#include "platform/speaker.h"
#include "platform/start/terminal_program.h"

namespace {

std::string_view g_mode;

void Screen() {
    console::clrscr();
    console::write_line("\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xBB");
    console::write_line("\xBA \xB0\xB1\xB2\xDB \xBA");
    console::write_line("\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xBC");
    console::write_line("\x82\xAB\xE1\xE3\xF3");
    console::gotoxy(76, 5);
    console::write_text("12345");  // the last one in column 80: the cursor goes to row 6
}

void Keys() {
    console::clrscr();
    console::write_text("pid ");
    console::write_int(static_cast<int32_t>(getpid()));
    console::gotoxy(1, 3);
    for (;;) {
        uint16_t word = keyboard::read_keystroke();
        char line[16];
        std::snprintf(line, sizeof line, "key %04X", word);
        console::write_line(line);
        if (word == 0x1071) return;  // q
    }
}

files::TextFile g_file;

void File() {
    files::create(g_file, "OUT.TXT");
    files::write(g_file, std::string(300, 'x'));  // some of it written out
    Keys();
    files::close(g_file);
}

void Idle() {
    console::clrscr();
    console::write_text("idle");
    while (!keyboard::keypressed()) {
    }
    keyboard::read_keystroke();
    console::line_end();
    console::write_text("done");
}

void Error() {
    console::clrscr();
    console::gotoxy(1, 3);
    console::write_text("abc");
    runtime::runtime_error(106);
}

void Tone() {
    console::clrscr();
    speaker::sound(440);
    speaker::delay(100);
    speaker::nosound();
    console::write_text("toned");
}

void Crash() {
    console::clrscr();
    console::write_text("crash");
    console::gotoxy(1, 2);  // the output so far is presented before the wait below
    speaker::delay(1);
    void* page = mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    *static_cast<volatile char*>(page) = 1;
}

void Program() {
    if (g_mode == "screen")
        Screen();
    else if (g_mode == "keys")
        Keys();
    else if (g_mode == "file")
        File();
    else if (g_mode == "idle")
        Idle();
    else if (g_mode == "error")
        Error();
    else if (g_mode == "tone")
        Tone();
    else if (g_mode == "crash")
        Crash();
}

}  // namespace

int main(int argc, char** argv) {
    g_mode = argc > 1 ? argv[1] : "";
    return platform::RunInTerminal(Program);
}
