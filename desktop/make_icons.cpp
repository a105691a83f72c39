// Makes each program's icon, as PNG files at the given sizes of the hicolor
// icon theme: pixel pictures on a 16x16 grid, in the graphics platform's
// palette (read from its driver file) and its built-in 8x8 font.
//
//   make_icons EGAVGA.BGI OUTPUT_DIR N...   writes OUTPUT_DIR/hicolor/NxN/apps/NAME.png
#include <png.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/graphics/font8x8.h"
#include "platform/graphics/graphics_files.h"

namespace {

constexpr int kGrid = 16;
// Lies outside the palette indices 0 to 15, so it can't be mistaken for a colour, and it must not
// be used to index the palette.
constexpr uint8_t kClear = 0xFF;  // transparent

// Palette indices, as the programs name their colours.
enum Colour : uint8_t {
    kBlack = 0,
    kBlue = 1,
    kRed = 4,
    kLightGray = 7,
    kLightBlue = 9,
    kLightGreen = 10,
    kLightRed = 12,
    kYellow = 14,
    kWhite = 15,
};

class Picture {
public:
    explicit Picture(uint8_t background) {
        for (auto& row : cells_) row.fill(background);
        // Rounded off at the corners.
        for (int x : {0, kGrid - 1})
            for (int y : {0, kGrid - 1}) cells_[y][x] = kClear;
    }
    // Bit 7 of a glyph row is its leftmost pixel. Only set bits are drawn, so glyphs may overlap:
    // in kevrid both cover columns 7 and 8.
    void Glyph(char code, int x0, int y0, uint8_t colour) {
        const graphics::Glyph8x8& glyph = graphics::DefaultGlyph(static_cast<uint8_t>(code));
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                if (glyph[y] & (0x80 >> x)) Set(x0 + x, y0 + y, colour);
    }
    // Both ends are included, so equal y1 and y2 give a line one cell high.
    void Bar(int x1, int y1, int x2, int y2, uint8_t colour) {
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) Set(x, y, colour);
    }
    // Unlike Set this checks no bounds: x and y must be 0 to 15.
    uint8_t At(int x, int y) const { return cells_[y][x]; }

private:
    // Drops cells outside the grid and leaves transparent ones alone, so the corners stay rounded
    // even under stackdemo's full-width bar.
    void Set(int x, int y, uint8_t colour) {
        if (x >= 0 && x < kGrid && y >= 0 && y < kGrid && cells_[y][x] != kClear)
            cells_[y][x] = colour;
    }
    std::array<std::array<uint8_t, kGrid>, kGrid> cells_;
};

struct Icon {
    const char* name;
    Picture picture;
};

std::vector<Icon> Icons() {
    Picture talumo(kBlue);  // 2 to the n
    talumo.Glyph('2', 1, 7, kWhite);
    talumo.Glyph('n', 8, 1, kYellow);
    Picture kevrid(kRed);  // n!
    kevrid.Glyph('n', 1, 4, kWhite);
    kevrid.Glyph('!', 7, 4, kYellow);
    Picture vortell(kBlack);  // a password's stars over its entry line
    vortell.Glyph('*', 0, 3, kLightGreen);
    vortell.Glyph('*', 8, 3, kLightGreen);
    vortell.Bar(2, 12, 13, 12, kLightGray);
    Picture stackdemo(kLightBlue);  // the status bar and two squares, one raised
    stackdemo.Bar(0, 0, 15, 2, kBlack);
    stackdemo.Bar(2, 5, 9, 12, kLightRed);
    // Drawn last, so it covers the red square where they overlap, columns 6 to 9 and rows 8 to 12.
    stackdemo.Bar(6, 8, 13, 14, kYellow);
    return {{"talumo", talumo}, {"kevrid", kevrid}, {"vortell", vortell}, {"stackdemo", stackdemo}};
}

bool WritePng(const std::filesystem::path& path, const Picture& picture,
              const platform::Palette& palette, int size) {
    // The cast comes first so that the whole product is computed in size_t, not int.
    std::vector<png_byte> pixels(static_cast<size_t>(size) * size * 4);
    // Needs a size that is a multiple of kGrid, which main ensures. At 48 the scale is 3 and pixel
    // 47 reads cell 15; at 40 it would be 2 and pixel 39 would read cell 19.
    const int scale = size / kGrid;
    png_byte* pixel = pixels.data();
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x, pixel += 4) {
            const uint8_t index = picture.At(x / scale, y / scale);
            const platform::Rgb rgb = index == kClear ? platform::Rgb{} : palette[index];
            pixel[0] = rgb.r;
            pixel[1] = rgb.g;
            pixel[2] = rgb.b;
            pixel[3] = index == kClear ? 0 : 255;
        }
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(size);
    image.height = static_cast<png_uint_32>(size);
    image.format = PNG_FORMAT_RGBA;
    // The first 0 writes the 8-bit samples as they are, the second means rows packed without gaps,
    // and the null pointer means no colour map.
    return png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr) != 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes;
    // Text that isn't a number becomes 0 here and is refused below as too small.
    for (int i = 3; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    const auto unfit = [](int size) { return size < kGrid || size % kGrid != 0; };
    // An empty list also covers too few arguments, so argv[1] and argv[2] exist past this point.
    if (sizes.empty() || std::any_of(sizes.begin(), sizes.end(), unfit)) {
        std::fprintf(stderr, "usage: make_icons EGAVGA.BGI OUTPUT_DIR N... (N: multiples of %d)\n",
                     kGrid);
        return 2;
    }
    const auto bytes = graphics::ReadSmallFile(argv[1]);
    const auto driver = bytes ? graphics::ParseDriverFile(*bytes) : std::nullopt;
    if (!driver) {
        std::fprintf(stderr, "make_icons: %s is not a driver file\n", argv[1]);
        return 1;
    }
    for (const Icon& icon : Icons()) {
        for (int size : sizes) {
            const std::string square = std::to_string(size) + "x" + std::to_string(size);
            const auto dir = std::filesystem::path(argv[2]) / "hicolor" / square / "apps";
            // Creates missing parents and accepts a directory that already exists, so icons can be
            // made again in the same place.
            std::filesystem::create_directories(dir);
            const auto path = dir / (std::string(icon.name) + ".png");
            if (!WritePng(path, icon.picture, driver->palette, size)) {
                std::fprintf(stderr, "make_icons: cannot write %s\n", path.c_str());
                // Stops at the first failure; icons written before it stay on disk.
                return 1;
            }
        }
    }
    return 0;
}
