// Makes each program's icon, and the web page's, as PNG files: pixel pictures
// on a 16x16 grid, in the graphics platform's palette (read from its driver
// file) and its built-in 8x8 font.
//
//   make_icons EGAVGA.BGI OUTPUT_DIR N...          OUTPUT_DIR/hicolor/NxN/apps/NAME.png
//   make_icons --page EGAVGA.BGI OUTPUT_DIR N...   OUTPUT_DIR/icon-N.png
//
// Natively libpng writes them; built for node (the web build), pngjs does, from
// the page's npm packages (NODE_PATH).
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <png.h>
#endif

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

// The web page's: a console window with its prompt.
Picture PageIcon() {
    Picture page(kBlue);
    page.Bar(1, 1, 14, 14, kWhite);
    page.Bar(2, 2, 13, 3, kBlue);  // the title bar
    page.Bar(2, 5, 13, 13, kBlack);
    page.Glyph('>', 2, 5, kLightGray);
    page.Bar(9, 11, 12, 11, kYellow);  // the cursor
    return page;
}

#ifdef __EMSCRIPTEN__
// clang-format off
EM_JS(bool, WritePngFile, (const char* path, const uint8_t* rgba, int size), {
    try {
        const { PNG } = require("pngjs");
        const png = new PNG({ width: size, height: size });
        png.data = Buffer.from(HEAPU8.subarray(rgba, rgba + size * size * 4));
        require("fs").writeFileSync(UTF8ToString(path), PNG.sync.write(png));
        return true;
    } catch (e) {
        console.error(e.message);
        return false;
    }
});
// clang-format on
#else
bool WritePngFile(const char* path, const uint8_t* rgba, int size) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(size);
    image.height = static_cast<png_uint_32>(size);
    image.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&image, path, 0, rgba, 0, nullptr) != 0;
}
#endif

bool WritePng(const std::filesystem::path& path, const Picture& picture,
              const platform::Palette& palette, int size) {
    std::vector<uint8_t> pixels(static_cast<size_t>(size) * size * 4);
    const int scale = size / kGrid;
    uint8_t* pixel = pixels.data();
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
    return WritePngFile(path.c_str(), pixels.data(), size);
}

}  // namespace

int main(int argc, char** argv) {
    const bool page = argc > 1 && std::string(argv[1]) == "--page";
    if (page) {
        --argc;
        ++argv;
    }
    std::vector<int> sizes;
    for (int i = 3; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    const auto unfit = [](int size) { return size < kGrid || size % kGrid != 0; };
    if (sizes.empty() || std::any_of(sizes.begin(), sizes.end(), unfit)) {
        std::fprintf(stderr,
                     "usage: make_icons [--page] EGAVGA.BGI OUTPUT_DIR N... (N: multiples of %d)\n",
                     kGrid);
        return 2;
    }
    const auto bytes = graphics::ReadSmallFile(argv[1]);
    const auto driver = bytes ? graphics::ParseDriverFile(*bytes) : std::nullopt;
    if (!driver) {
        std::fprintf(stderr, "make_icons: %s is not a driver file\n", argv[1]);
        return 1;
    }
    // Each picture at each size, where `place` puts it.
    const auto write = [&](const Picture& picture, auto place) {
        for (int size : sizes) {
            const std::filesystem::path path = place(size);
            std::filesystem::create_directories(path.parent_path());
            if (!WritePng(path, picture, driver->palette, size)) {
                std::fprintf(stderr, "make_icons: cannot write %s\n", path.c_str());
                return false;
            }
        }
        return true;
    };
    const std::filesystem::path out = argv[2];
    if (page) {
        return write(PageIcon(),
                     [&](int size) { return out / ("icon-" + std::to_string(size) + ".png"); })
                   ? 0
                   : 1;
    }
    for (const Icon& icon : Icons()) {
        const bool written = write(icon.picture, [&](int size) {
            const std::string square = std::to_string(size) + "x" + std::to_string(size);
            return out / "hicolor" / square / "apps" / (std::string(icon.name) + ".png");
        });
        if (!written) return 1;
    }
    return 0;
}
