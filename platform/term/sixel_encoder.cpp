#include "platform/term/sixel_encoder.h"

#include <array>
#include <vector>

namespace term {
namespace {

constexpr int kBand = 6;  // rows a sixel character covers

void AppendNumber(std::string& out, int n) { out += std::to_string(n); }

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

    std::vector<bool> used(colors.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) used[indices[y * pitch + x]] = true;
    for (size_t c = 0; c < colors.size(); ++c) {
        if (!used[c]) continue;
        out += '#';
        AppendNumber(out, static_cast<int>(c));
        out += ";2;";
        AppendNumber(out, Percent(colors[c].r));
        out += ';';
        AppendNumber(out, Percent(colors[c].g));
        out += ';';
        AppendNumber(out, Percent(colors[c].b));
    }

    std::vector<uint8_t> bits(static_cast<size_t>(width));
    std::vector<bool> in_band(colors.size());
    for (int top = 0; top < height; top += kBand) {
        const int rows = std::min(kBand, height - top);
        std::fill(in_band.begin(), in_band.end(), false);
        for (int dy = 0; dy < rows; ++dy)
            for (int x = 0; x < width; ++x) in_band[indices[(top + dy) * pitch + x]] = true;
        bool first = true;
        for (size_t c = 0; c < colors.size(); ++c) {
            if (!in_band[c]) continue;
            std::fill(bits.begin(), bits.end(), 0);
            for (int dy = 0; dy < rows; ++dy) {
                const uint8_t* row = indices + (top + dy) * pitch;
                for (int x = 0; x < width; ++x)
                    if (row[x] == c) bits[static_cast<size_t>(x)] |= static_cast<uint8_t>(1 << dy);
            }
            if (!first) out += '$';  // back to the band's start for the next colour
            first = false;
            out += '#';
            AppendNumber(out, static_cast<int>(c));
            int end = width;  // trailing empty sixels need not be sent
            while (end > 0 && bits[static_cast<size_t>(end - 1)] == 0) --end;
            for (int x = 0; x < end;) {
                int run = 1;
                while (x + run < end &&
                       bits[static_cast<size_t>(x + run)] == bits[static_cast<size_t>(x)])
                    ++run;
                AppendRun(out, run, bits[static_cast<size_t>(x)]);
                x += run;
            }
        }
        if (top + kBand < height) out += '-';  // the next band
    }
    out += "\x1b\\";
    return out;
}

}  // namespace term
