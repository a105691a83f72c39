// Text files in the current directory. A created file takes its name only when
// it is complete and closed: a failure half way, or a program that ends before
// the close (by a fault too), leaves an earlier file of that name whole. The new
// file takes the earlier one's mode (write permission for its owner added) and,
// where the user may, its group. A symbolic link at the name is replaced, never
// followed. Where the directory cannot be written but the earlier file can, that
// file is rewritten in place at close, whole or not at all: a failure (a full
// disk, a file-size limit) leaves it as it was, a signal that ends the program
// waits until it is whole, and runs rewriting it at once take turns. Failures
// end the program with a runtime error (3 path not found, 4 too many open
// files, 5 access denied, 101 disk full, 150 and up for device errors).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace files {

inline constexpr uint8_t kArchive = 32;

// Only the archive attribute stays, so that a read-only file can be replaced.
// A created file replaces the name by rename, which a read-only file does not
// prevent: the earlier file, and any other name it has, is left untouched.
void set_attributes(std::string_view name, uint8_t attributes);

// A text file variable. Program-wide in the programs; the platform discards an
// unfinished one when the program halts.
struct TextFile {
    int fd = -1;
    std::string name;       // final name
    std::string temp_name;  // where it is written until close; empty when in place
    std::string held;       // in place: all that close writes
    char buffer[16384];     // a calculator's whole result: one write at close
    int buffered = 0;
};

void create(TextFile& file, std::string_view name);  // new empty file (up to 79 chars)
void write(TextFile& file, std::string_view text);   // buffered
void line_end(TextFile& file);                       // bytes 13 and 10
void close(TextFile& file);  // flush, then take the name; then the run's FileWatcher is told

// For the handler of a signal that ends the program: removes the temporary
// files of text files not yet closed. Async-signal-safe. (While a file is
// open, a fault signal's own handler here does the same.)
void remove_unfinished_after_signal();

}  // namespace files
