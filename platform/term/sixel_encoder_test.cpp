/*
 * Encodes rectangles of colour indices and decodes them again with the test decoder, expecting the
 * same size, registers and pixels back. Cases supplies images cut from a 640x480 frame to cover
 * tiles, screen edges and partial bands. Two further tests check what a round trip cannot show:
 * that unused registers are not defined, and that a plain screen stays small.
 */
#include "platform/term/sixel_encoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/term/sixel_test_terminal.h"

namespace {

using platform::Rgb;
using sixel_test::Decoded;
using sixel_test::DecodeSixel;

// Registers 16 and 17 repeat the black and white of 0 and 15, so a mix-up between them shows only
// when register numbers are compared, not colours.
const Rgb kColors[] = {{0, 0, 0},     {0, 0, 170},    {0, 170, 0},    {0, 170, 170},
                       {170, 0, 0},   {170, 0, 170},  {170, 85, 0},   {170, 170, 170},
                       {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
                       {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255},
                       {0, 0, 0},     {255, 255, 255}};

struct Image {
    int width, height;
    std::vector<uint8_t> indices;
};

// A 640x480 frame in the background colour with `draw` applied, cut to `rect`.
template <typename Draw>
Image Cut(platform::PixelRect rect, Draw draw) {
    std::vector<uint8_t> frame(640 * 480, 9);
    draw(frame);
    // The copy has no gaps between rows, so its width also serves as the pitch given to
    // EncodeSixel.
    Image image{rect.w, rect.h, {}};
    for (int y = rect.y; y < rect.y + rect.h; ++y)
        for (int x = rect.x; x < rect.x + rect.w; ++x) image.indices.push_back(frame[y * 640 + x]);
    return image;
}

struct Case {
    const char* name;
    Image image;
};

std::vector<Case> Cases() {
    auto none = [](std::vector<uint8_t>&) {};
    // Any 18 neighbouring pixels in a row or column hold all 18 registers, and no two side by side
    // are equal, so no run is longer than one.
    auto stripes = [](std::vector<uint8_t>& f) {  // every register, in 1-pixel columns and rows
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) f[y * 640 + x] = static_cast<uint8_t>((x + y) % 18);
    };
    auto one_pixel = [](std::vector<uint8_t>& f) { f[5 * 640 + 7] = 14; };
    // A band is 6 rows: 18 rows fill three, 16 leave a last band of 4, and 13 leave one of a
    // single row.
    return {
        {"every register, 18x18", Cut({0, 0, 18, 18}, stripes)},
        {"top-left tile", Cut({0, 0, 16, 16}, stripes)},
        {"bottom-right tile", Cut({624, 464, 16, 16}, stripes)},
        {"right edge, 13 rows (partial band)", Cut({627, 200, 13, 13}, stripes)},
        {"bottom edge, 1 row", Cut({0, 479, 640, 1}, stripes)},
        {"whole screen, one colour", Cut({0, 0, 640, 480}, none)},
        {"one pixel changed in a tile", Cut({0, 0, 16, 16}, one_pixel)},
        {"one pixel alone", Cut({7, 5, 1, 1}, one_pixel)},
    };
}

TEST(SixelEncoder, DecodesToTheSamePixelsAndColours) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        const Decoded d = DecodeSixel(term::EncodeSixel(c.image.indices.data(), c.image.width,
                                                        c.image.height, c.image.width, kColors));
        ASSERT_EQ(d.error, "");
        EXPECT_EQ(d.width, c.image.width);
        EXPECT_EQ(d.height, c.image.height);
        // Decoded pixels are register numbers, the same as the indices that went in.
        for (size_t i = 0; i < d.pixels.size(); ++i)
            ASSERT_EQ(d.pixels[i], c.image.indices[i])
                << "pixel " << i % c.image.width << "," << i / c.image.width;
        for (const auto& [n, rgb] : d.registers) {
            // Channels come back in the 0..100 scale, rounded: 170 gives 17127 / 255 = 67, and 85
            // gives 33.
            const Rgb want = kColors[n];
            EXPECT_EQ(rgb,
                      (std::array<int, 3>{(want.r * 100 + 127) / 255, (want.g * 100 + 127) / 255,
                                          (want.b * 100 + 127) / 255}))
                << "register " << n;
        }
    }
}

TEST(SixelEncoder, DefinesOnlyTheRegistersUsed) {
    const std::vector<uint8_t> two = {3, 3, 12, 12};
    const Decoded d = DecodeSixel(term::EncodeSixel(two.data(), 2, 2, 2, kColors));
    ASSERT_EQ(d.error, "");
    EXPECT_EQ(d.registers.size(), 2u);
    // Together with the count of two, this leaves no room for any other register.
    EXPECT_TRUE(d.registers.count(3) && d.registers.count(12));
}

TEST(SixelEncoder, RunsAreShortForAPlainScreen) {
    // A band comes to 8 bytes: "#9", "!640", the sixel and "-". Eighty of them with the header,
    // one colour and the end make about 675.
    std::vector<uint8_t> plain(640 * 480, 9);
    // 80 bands of one repeated sixel: a few bytes each.
    EXPECT_LT(term::EncodeSixel(plain.data(), 640, 480, 640, kColors).size(), 1200u);
}

}  // namespace
