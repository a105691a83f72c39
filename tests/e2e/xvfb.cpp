/*
 * Runs a virtual X server and reads what programs show on it. The constructor starts Xvfb and
 * learns its display number through a pipe; the helpers take such a display string to run shell
 * commands against the server, among them a window search by pid. An xwd dump is decoded
 * separately into RGB pixels, row by row. The display lasts only as long as the object that
 * started it.
 */
#include "tests/e2e/xvfb.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace e2e {

bool OnPath(const std::string& tool) {
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

Xvfb::Xvfb() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
        close(fds[0]);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0), dup2(null, 1), dup2(null, 2);
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
               "-nolisten", "tcp", static_cast<char*>(nullptr));
        _exit(127);
    }
    // With the parent's write end still open, the read below would never see end of file if Xvfb
    // failed to start. In that case display_ stays unset.
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
}

Xvfb::~Xvfb() {
    // A failed fork leaves -1 here, and kill(-1, ...) would signal every process it may.
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

std::string OnDisplay(const std::string& display, const std::string& command) {
    std::string out;
    FILE* p = popen(("DISPLAY=" + display + " " + command + " 2>/dev/null").c_str(), "r");
    if (p == nullptr) return out;
    char buffer[65536];
    // Appended by count, so zero bytes in binary output survive.
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    pclose(p);
    return out;
}

std::string WindowOf(const std::string& display, pid_t pid) {
    std::istringstream found(
        OnDisplay(display, "xdotool search --onlyvisible --pid " + std::to_string(pid)));
    std::string id;
    found >> id;
    return id;
}

std::optional<Screenshot> ParseXwd(const std::string& data) {
    auto card = [&](size_t field) -> uint32_t {
        const auto* b = reinterpret_cast<const unsigned char*>(data.data()) + field * 4;
        return uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | b[3];
    };
    if (data.size() < 100) return std::nullopt;
    const uint32_t header_size = card(0), format = card(2), width = card(4), height = card(5);
    const uint32_t byte_order = card(7), bits_per_pixel = card(11), bytes_per_line = card(12);
    const uint32_t masks[3] = {card(14), card(15), card(16)};
    const uint32_t ncolors = card(19);
    // Pixels follow the header and 12 bytes per colour entry: a header of 107 with 256 colours
    // gives 3179.
    const size_t start = size_t{header_size} + size_t{ncolors} * 12;
    if (format != 2 || (bits_per_pixel != 32 && bits_per_pixel != 24) ||
        data.size() < start + size_t{bytes_per_line} * height) {
        return std::nullopt;
    }
    Screenshot shot{int(width), int(height), {}};
    shot.pixels.reserve(size_t{width} * height);
    const int bytes = int(bits_per_pixel / 8);
    for (uint32_t y = 0; y < height; ++y) {
        const auto* row =
            reinterpret_cast<const unsigned char*>(data.data()) + start + y * bytes_per_line;
        for (uint32_t x = 0; x < width; ++x) {
            uint32_t v = 0;
            for (int i = 0; i < bytes; ++i) {
                // Order 0 puts the low byte first: 56 34 12 00 reads as 0x00123456.
                const int shift = byte_order == 0 ? 8 * i : 8 * (bytes - 1 - i);
                v |= uint32_t{row[x * bytes + i]} << shift;
            }
            uint8_t c[3];
            for (int k = 0; k < 3; ++k) {
                const uint32_t m = masks[k];
                // The mask's lowest set bit gives the shift: 0x00123456 under 0x0000FF00 is
                // 0x3400, moved down 8 to 0x34.
                const int low = m ? __builtin_ctz(m) : 0;
                c[k] = static_cast<uint8_t>((v & m) >> low);
            }
            shot.pixels.push_back({c[0], c[1], c[2]});
        }
    }
    return shot;
}

}  // namespace e2e
