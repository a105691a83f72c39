// A private X server for end-to-end tests of programs that open a window.
//
//   e2e::Xvfb server;                              // empty display(): no server
//   e2e::OnDisplay(server.display(), "xdotool search --pid 123");
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

// True when the command is on PATH.
bool OnPath(const std::string& tool);

// An Xvfb server on a display number it picks itself; stopped with the object.
class Xvfb {
public:
    Xvfb();
    ~Xvfb();
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;
    const std::string& display() const { return display_; }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

// Standard output of a shell command run against the display (its standard
// error dropped). Callers pass their own constants and numbers.
std::string OnDisplay(const std::string& display, const std::string& command);

// The id of a visible window of process `pid` on the display; empty while it has none.
std::string WindowOf(const std::string& display, pid_t pid);

struct Rgb {
    uint8_t r, g, b;
    bool operator==(const Rgb&) const = default;
};

// A screenshot: its pixels row by row from the top-left.
struct Screenshot {
    int width = 0, height = 0;
    std::vector<Rgb> pixels;
    Rgb At(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

// An XWD file (as xwd writes it) in ZPixmap format at 24 or 32 bits per pixel.
std::optional<Screenshot> ParseXwd(const std::string& data);

}  // namespace e2e
