// For tests: sixel images and the terminal that shows them, decoded as a
// terminal does (the sequences the terminal's graphics send, no others).
#pragma once

#include <array>
#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "platform/graphics/frame.h"

namespace sixel_test {

// What a terminal makes of one sixel image: its declared size, its registers'
// colours (0..100 each) and the register each pixel was painted with (-1: left
// as it was). Painting outside the declared size fails the decoding.
struct Decoded {
    int width = 0, height = 0;
    std::map<int, std::array<int, 3>> registers;
    std::vector<int> pixels;
    std::string error;
};

inline int Number(const std::string& s, size_t& i) {
    int n = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
        n = n * 10 + (s[i++] - '0');
    return n;
}

inline Decoded DecodeSixel(const std::string& s) {
    Decoded d;
    const std::string start = "\x1bP0;1;0q";
    if (s.rfind(start, 0) != 0) return d.error = "no DCS q start", d;
    if (s.size() < 2 || s.substr(s.size() - 2) != "\x1b\\") return d.error = "no ST", d;
    size_t i = start.size();
    if (s[i] != '"') return d.error = "no raster attributes", d;
    ++i;
    Number(s, i), ++i, Number(s, i), ++i;  // aspect
    d.width = Number(s, i);
    ++i;
    d.height = Number(s, i);
    d.pixels.assign(static_cast<size_t>(d.width * d.height), -1);
    int x = 0, band = 0, color = -1;
    auto paint = [&](int bits, int count) {
        for (int k = 0; k < count; ++k, ++x)
            for (int dy = 0; dy < 6; ++dy) {
                if (!(bits >> dy & 1)) continue;
                const int y = band * 6 + dy;
                if (x >= d.width || y >= d.height || color < 0) {
                    d.error = "painted outside the image or without a colour";
                    return;
                }
                d.pixels[static_cast<size_t>(y * d.width + x)] = color;
            }
    };
    const size_t end = s.size() - 2;
    while (i < end && d.error.empty()) {
        const char c = s[i];
        if (c == '#') {
            ++i;
            const int n = Number(s, i);
            if (i < end && s[i] == ';') {
                ++i;
                if (Number(s, i) != 2) return d.error = "not RGB", d;
                std::array<int, 3> rgb{};
                for (int& v : rgb) ++i, v = Number(s, i);
                d.registers[n] = rgb;
            } else {
                if (!d.registers.count(n)) return d.error = "register used undefined", d;
                color = n;
            }
        } else if (c == '!') {
            ++i;
            const int count = Number(s, i);
            paint(s[i++] - '?', count);
        } else if (c == '$') {
            x = 0, ++i;
        } else if (c == '-') {
            x = 0, ++band, ++i;
        } else if (c >= '?' && c <= '~') {
            paint(c - '?', 1), ++i;
        } else {
            return d.error = std::string("stray byte ") + std::to_string(c), d;
        }
    }
    return d;
}

// A terminal's pixels as its images left them: the colour (0..100 a channel)
// of each pixel, {-1, -1, -1} where none was drawn. Cursor positioning and
// sixel images are followed; clearing the screen blanks it; other sequences
// are passed over.
class Screen {
public:
    Screen(int columns, int rows, int cell_width, int cell_height)
        : width_(columns * cell_width),
          height_(rows * cell_height),
          cell_width_(cell_width),
          cell_height_(cell_height),
          pixels_(static_cast<size_t>(width_ * height_), kBlank) {}
    static constexpr std::array<int, 3> kBlank{-1, -1, -1};

    // Follows `bytes`; the problem with the first image that failed, if any.
    std::string Feed(const std::string& bytes) {
        for (size_t i = 0; i < bytes.size();) {
            if (bytes[i] != 0x1b || i + 1 >= bytes.size()) {
                ++i;
                continue;
            }
            if (bytes[i + 1] == 'P') {
                const size_t end = bytes.find("\x1b\\", i);
                if (end == std::string::npos) return "an image without its end";
                const Decoded d = DecodeSixel(bytes.substr(i, end + 2 - i));
                if (!d.error.empty()) return d.error;
                Paint(d);
                ++images_;
                i = end + 2;
                continue;
            }
            if (bytes[i + 1] != '[') {
                i += 2;
                continue;
            }
            size_t j = i + 2;
            while (j < bytes.size() && !(bytes[j] >= 0x40 && bytes[j] <= 0x7e)) ++j;
            if (j >= bytes.size()) break;
            const std::string params = bytes.substr(i + 2, j - i - 2);
            if (bytes[j] == 'H') {
                size_t k = 0;
                row_ = std::max(1, Number(params, k)) - 1;
                ++k;
                column_ = std::max(1, Number(params, k)) - 1;
            } else if (bytes[j] == 'J' && params == "2") {
                std::fill(pixels_.begin(), pixels_.end(), kBlank);
            }
            i = j + 1;
        }
        return "";
    }
    std::array<int, 3> At(int x, int y) const {
        return pixels_[static_cast<size_t>(y * width_ + x)];
    }
    int images() const { return images_; }

private:
    void Paint(const Decoded& d) {
        const int left = column_ * cell_width_, top = row_ * cell_height_;
        for (int y = 0; y < d.height; ++y)
            for (int x = 0; x < d.width; ++x) {
                const int reg = d.pixels[static_cast<size_t>(y * d.width + x)];
                if (reg < 0 || left + x >= width_ || top + y >= height_) continue;
                pixels_[static_cast<size_t>((top + y) * width_ + left + x)] = d.registers.at(reg);
            }
    }

    int width_, height_, cell_width_, cell_height_;
    int column_ = 0, row_ = 0;
    int images_ = 0;
    std::vector<std::array<int, 3>> pixels_;
};

// A colour as a sixel definition gives it: percentages, rounded.
inline std::array<int, 3> Percent(platform::Rgb c) {
    return {(c.r * 100 + 127) / 255, (c.g * 100 + 127) / 255, (c.b * 100 + 127) / 255};
}

}  // namespace sixel_test
