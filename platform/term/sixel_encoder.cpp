#include "platform/term/sixel_encoder.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <vector>

namespace term {
namespace {

constexpr int kBand = 6;  // rows a sixel character covers

void AppendNumber(std::string& out, int n) {
    char digits[12];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
}

// `count` sixels of `bits`, run-length coded where that is shorter.
void AppendRun(std::string& out, int count, int bits) {
    const char c = static_cast<char>('?' + bits);
    if (count >= 4) {
        out += '!';
        AppendNumber(out, count);
        out += c;
    } else {
        out.append(static_cast<size_t>(count), c);
    }
}

// A colour channel in the 0..100 scale of sixel's RGB definitions, rounded.
int Percent(uint8_t v) { return (v * 100 + 127) / 255; }

}  // namespace

std::string EncodeSixel(const uint8_t* indices, int width, int height, int pitch,
                        std::span<const platform::Rgb> colors) {
    // DCS with aspect 1:1 (P1 0 with the raster attributes), unset pixels
    // transparent (P2 1); "1;1;w;h" square pixels and the size.
    std::string out = "\x1bP0;1;0q\"1;1;";
    AppendNumber(out, width);
    out += ';';
    AppendNumber(out, height);

    uint64_t used = 0;  // the registers the image uses
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) used |= uint64_t{1} << indices[y * pitch + x];
    for (size_t c = 0; c < colors.size(); ++c) {
        if ((used >> c & 1) == 0) continue;
        out += '#';
        AppendNumber(out, static_cast<int>(c));
        out += ";2;";
        AppendNumber(out, Percent(colors[c].r));
        out += ';';
        AppendNumber(out, Percent(colors[c].g));
        out += ';';
        AppendNumber(out, Percent(colors[c].b));
    }

    // Each band in one pass: the sixel of every register at every column.
    const size_t w = static_cast<size_t>(width);
    std::vector<uint8_t> bits(colors.size() * w);
    for (int top = 0; top < height; top += kBand) {
        const int rows = std::min(kBand, height - top);
        std::fill(bits.begin(), bits.end(), 0);
        uint64_t in_band = 0;
        for (int dy = 0; dy < rows; ++dy) {
            const uint8_t* row = indices + (top + dy) * pitch;
            for (size_t x = 0; x < w; ++x) {
                bits[row[x] * w + x] |= static_cast<uint8_t>(1 << dy);
                in_band |= uint64_t{1} << row[x];
            }
        }
        bool first = true;
        for (size_t c = 0; c < colors.size(); ++c) {
            if ((in_band >> c & 1) == 0) continue;
            const uint8_t* line = bits.data() + c * w;
            if (!first) out += '$';  // back to the band's start for the next colour
            first = false;
            out += '#';
            AppendNumber(out, static_cast<int>(c));
            size_t end = w;  // trailing empty sixels need not be sent
            while (end > 0 && line[end - 1] == 0) --end;
            for (size_t x = 0; x < end;) {
                size_t run = 1;
                while (x + run < end && line[x + run] == line[x]) ++run;
                AppendRun(out, static_cast<int>(run), line[x]);
                x += run;
            }
        }
        if (top + kBand < height) out += '-';  // the next band
    }
    out += "\x1b\\";
    return out;
}

}  // namespace term
