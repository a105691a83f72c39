// Build-time generator of the graphics platform's run-time files:
//   make_graphics_files FONT.jhf OUTDIR
// writes OUTDIR/EGAVGA.BGI (the driver description with its default palette)
// and OUTDIR/LITT.CHR (the stroked font made from a Hershey font in .jhf form,
// whose glyphs are the printable ASCII characters in order from the space).
#include <algorithm>
#include <climits>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "platform/graphics/graphics_files.h"

namespace {

// The standard 16-colour palette of the graphics mode.
constexpr platform::Palette kDefaultPalette = {{
    {0x00, 0x00, 0x00},  // black
    {0x00, 0x00, 0xAA},  // blue
    {0x00, 0xAA, 0x00},  // green
    {0x00, 0xAA, 0xAA},  // cyan
    {0xAA, 0x00, 0x00},  // red
    {0xAA, 0x00, 0xAA},  // magenta
    {0xAA, 0x55, 0x00},  // brown
    {0xAA, 0xAA, 0xAA},  // light gray
    {0x55, 0x55, 0x55},  // dark gray
    {0x55, 0x55, 0xFF},  // light blue
    {0x55, 0xFF, 0x55},  // light green
    {0x55, 0xFF, 0xFF},  // light cyan
    {0xFF, 0x55, 0x55},  // light red
    {0xFF, 0x55, 0xFF},  // light magenta
    {0xFF, 0xFF, 0x55},  // yellow
    {0xFF, 0xFF, 0xFF},  // white
}};

constexpr int kFirst = 32;
constexpr int kCount = 95;  // ' ' to '~'

struct RawGlyph {
    int left = 0, right = 0;
    std::vector<std::pair<int, int>> points;  // (x, y); INT_MIN x marks pen up
};

// A .jhf glyph: 5 columns of number, 3 of pair count, then the pairs, each
// coordinate a character offset from 'R'; the first pair holds the left and
// right bounds and " R" lifts the pen. Long glyphs go on over following lines.
bool ReadJhf(const char* path, std::vector<RawGlyph>& out) {
    std::ifstream in(path);
    if (!in) return false;
    std::string line, record;
    size_t wanted = 0;
    auto finish = [&] {
        RawGlyph g;
        std::string data = record.substr(8);
        g.left = data[0] - 'R';
        g.right = data[1] - 'R';
        for (size_t i = 2; i + 1 < data.size(); i += 2) {
            if (data[i] == ' ' && data[i + 1] == 'R') {
                g.points.emplace_back(INT_MIN, 0);
            } else {
                g.points.emplace_back(data[i] - 'R', data[i + 1] - 'R');
            }
        }
        out.push_back(g);
        record.clear();
    };
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (record.empty()) {
            if (line.size() < 8) continue;
            record = line;
            wanted = 8 + 2 * static_cast<size_t>(std::stoi(line.substr(5, 3)));
        } else {
            record += line;
        }
        if (record.size() >= wanted) finish();
    }
    return out.size() >= kCount;
}

graphics::StrokedFont MakeFont(const std::vector<RawGlyph>& raw) {
    // Baseline: the bottom of the capital H.
    int baseline = INT_MIN;
    for (const auto& [x, y] : raw['H' - kFirst].points) {
        if (x != INT_MIN) baseline = std::max(baseline, y);
    }
    int top = 0, bottom = 0;
    graphics::StrokedFont font;
    font.first = kFirst;
    for (int i = 0; i < kCount; ++i) {
        const RawGlyph& g = raw[static_cast<size_t>(i)];
        graphics::Glyph glyph;
        glyph.advance = g.right - g.left;
        bool pen_down = false;
        for (const auto& [x, y] : g.points) {
            if (x == INT_MIN) {
                pen_down = false;
                continue;
            }
            glyph.points.push_back(
                {static_cast<int8_t>(x - g.left), static_cast<int8_t>(y - baseline), pen_down});
            pen_down = true;
            top = std::min(top, y - baseline);
            bottom = std::max(bottom, y - baseline);
        }
        font.glyphs.push_back(std::move(glyph));
    }
    font.ascent = -top;
    font.descent = bottom;
    return font;
}

bool Write(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: make_graphics_files FONT.jhf OUTDIR\n";
        return 2;
    }
    std::vector<RawGlyph> raw;
    if (!ReadJhf(argv[1], raw)) {
        std::cerr << "make_graphics_files: cannot read the font " << argv[1] << "\n";
        return 1;
    }
    graphics::DriverInfo driver{9, 2, platform::kGraphicsWidth, platform::kGraphicsHeight,
                                kDefaultPalette};
    std::string dir = argv[2];
    if (!Write(dir + "/" + graphics::kDriverFileName, graphics::EncodeDriverFile(driver)) ||
        !Write(dir + "/" + graphics::kFontFileName, graphics::EncodeFontFile(MakeFont(raw)))) {
        std::cerr << "make_graphics_files: cannot write to " << dir << "\n";
        return 1;
    }
    return 0;
}
