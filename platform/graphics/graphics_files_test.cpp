/*
 * Checks the generated driver and font files against what the parsers must give, then that altered
 * copies are refused and that only regular files are read. The parsing tests fetch their input
 * through Generated, so they also exercise ReadSmallFile on real files.
 */
#include "platform/graphics/graphics_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/scratch_directory.h"

namespace {

std::vector<uint8_t> Generated(const char* name) {
    auto bytes = graphics::ReadSmallFile(std::string(GRAPHICS_FILES_DIR) + "/" + name);
    // Not fatal, as ASSERT cannot be used in a function returning a value: the test goes on with
    // no bytes, which both parsers refuse.
    EXPECT_TRUE(bytes.has_value()) << name;
    return bytes.value_or(std::vector<uint8_t>{});
}

TEST(GraphicsFiles, GeneratedDriverDrivesVgaHiWithTheStandardPalette) {
    auto info = graphics::ParseDriverFile(Generated("EGAVGA.BGI"));
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->driver, 9);
    EXPECT_EQ(info->mode, 2);
    EXPECT_EQ(info->width, 640);
    EXPECT_EQ(info->height, 480);
    EXPECT_EQ(info->palette[0], (platform::Rgb{0, 0, 0}));
    // Red and blue differ here, so swapped channels would show; black and white could not tell.
    EXPECT_EQ(info->palette[9], (platform::Rgb{0x55, 0x55, 0xFF}));
    EXPECT_EQ(info->palette[13], (platform::Rgb{0xFF, 0x55, 0xFF}));
    EXPECT_EQ(info->palette[15], (platform::Rgb{0xFF, 0xFF, 0xFF}));
}

TEST(GraphicsFiles, GeneratedFontHasThePrintableCharacters) {
    auto font = graphics::ParseFontFile(Generated("LITT.CHR"));
    ASSERT_TRUE(font.has_value());
    EXPECT_EQ(font->Find(' ')->points.size(), 0u);
    for (char c : std::string("AZaz09:,")) {
        SCOPED_TRACE(c);
        ASSERT_NE(font->Find(static_cast<uint8_t>(c)), nullptr);
        // A single line already takes two points, a move to its start and a draw to its end.
        EXPECT_GT(font->Find(static_cast<uint8_t>(c))->points.size(), 1u);
    }
    // The codes just past '~' and just before the space, to test both ends of the range.
    EXPECT_EQ(font->Find(0x7F), nullptr);
    EXPECT_EQ(font->Find(0x1F), nullptr);
}

TEST(GraphicsFiles, DamagedFilesAreRefused) {
    const auto driver = Generated("EGAVGA.BGI");
    const auto font = Generated("LITT.CHR");
    // Without this, a parser that refused everything would pass the cases below.
    ASSERT_TRUE(graphics::ParseDriverFile(driver) && graphics::ParseFontFile(font));
    struct Case {
        const char* name;
        const std::vector<uint8_t>& original;
        size_t at;  // byte changed, or the length cut to when `cut`
        bool cut;
    };
    // The font cut to 100 bytes fails on its size field, which no longer equals the length. A
    // changed glyph count is caught later, when glyphs and bytes do not run out together.
    const Case cases[] = {
        {"driver: empty", driver, 0, true},          {"driver: cut short", driver, 40, true},
        {"driver: magic", driver, 1, false},         {"driver: version", driver, 8, false},
        {"driver: colour count", driver, 18, false}, {"font: cut in the header", font, 12, true},
        {"font: cut in a glyph", font, 100, true},   {"font: magic", font, 0, false},
        {"font: version", font, 9, false},           {"font: size field", font, 14, false},
        {"font: glyph count", font, 11, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = c.original;
        if (c.cut) {
            bytes.resize(c.at);
        } else {
            // XOR with a nonzero value is sure to change the byte: a version of 1 becomes 91, a
            // colour count of 16 becomes 74.
            bytes[c.at] ^= 0x5A;
        }
        // The case holds a reference, so its address tells which parser to use.
        if (&c.original == &driver) {
            EXPECT_FALSE(graphics::ParseDriverFile(bytes).has_value());
        } else {
            EXPECT_FALSE(graphics::ParseFontFile(bytes).has_value());
        }
    }
    std::vector<uint8_t> longer = driver;
    longer.push_back(0);
    EXPECT_FALSE(graphics::ParseDriverFile(longer).has_value());
}

// Only a regular file is read: a FIFO (which would wait for a writer for
// good), a device or a directory is as a missing file.
TEST(GraphicsFiles, OnlyRegularFilesAreRead) {
    const test_support::ScratchDirectory scratch;
    const std::filesystem::path& dir = scratch.path();
    // Fatal, because with no FIFO there the refusal below would only be that of a missing file.
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    std::filesystem::create_directory(dir / "directory");
    // The temporary stream closes at the end of the statement, so the bytes are written before the
    // file is read.
    std::ofstream(dir / "regular") << "bytes";
    std::filesystem::create_symlink(dir / "regular", dir / "link");
    EXPECT_FALSE(graphics::ReadSmallFile(dir / "fifo").has_value());
    EXPECT_FALSE(graphics::ReadSmallFile(dir / "directory").has_value());
    // Reading this device would succeed without end, so only the check of the file type can refuse
    // it.
    EXPECT_FALSE(graphics::ReadSmallFile("/dev/zero").has_value());
    EXPECT_FALSE(graphics::ReadSmallFile(dir / "missing").has_value());
    EXPECT_EQ(graphics::ReadSmallFile(dir / "regular"),
              (std::vector<uint8_t>{'b', 'y', 't', 'e', 's'}));
    EXPECT_EQ(graphics::ReadSmallFile(dir / "link"), graphics::ReadSmallFile(dir / "regular"));
}

}  // namespace
