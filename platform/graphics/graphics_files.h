// The graphics platform's two run-time files, in formats of our own (all
// numbers little-endian):
//
// Driver file "EGAVGA.BGI" (exactly kDriverFileSize bytes):
//   0  8  magic "DPGDRV\r\n"
//   8  2  format version (1)
//  10  2  driver number it drives (9)
//  12  2  mode number (2)
//  14  2  width in pixels (640)
//  16  2  height in pixels (480)
//  18  2  colours (16)
//  20 48  default palette: 16 x (red, green, blue)
//
// Stroked font file "LITT.CHR":
//   0  8  magic "DPFONT\r\n"
//   8  2  format version (1)
//  10  1  first character code
//  11  1  glyph count
//  12  1  ascent: font units from the baseline up to the top of the text line
//  13  1  descent: font units from the baseline down to the bottom
//  14  2  total size of the file in bytes
//  then per glyph: advance (1 byte), stroke point count n (2 bytes), and n
//  points of (x, y, pen) bytes: x and y signed, x from the glyph's left edge,
//  y downwards from the baseline; pen 0 moves there, 1 draws a line there.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/graphics/display.h"

namespace graphics {

inline constexpr char kDriverFileName[] = "EGAVGA.BGI";
inline constexpr char kFontFileName[] = "LITT.CHR";
inline constexpr size_t kDriverFileSize = 68;
// Larger files are not ours: they are refused without being read whole.
inline constexpr size_t kMaxFileSize = 64 * 1024;

struct DriverInfo {
    int driver = 0;
    int mode = 0;
    int width = 0;
    int height = 0;
    platform::Palette palette{};
};

struct StrokePoint {
    int8_t x;
    int8_t y;
    bool draw;  // false: move without drawing
};

struct Glyph {
    int advance = 0;
    std::vector<StrokePoint> points;
};

struct StrokedFont {
    int first = 0;  // code of glyphs[0]
    int ascent = 0;
    int descent = 0;
    std::vector<Glyph> glyphs;

    // The glyph for a code, or null when the font has none.
    const Glyph* Find(uint8_t code) const;
};

// Parsed file contents, or nothing when the bytes are not a valid file.
std::optional<DriverInfo> ParseDriverFile(std::span<const uint8_t> bytes);
std::optional<StrokedFont> ParseFontFile(std::span<const uint8_t> bytes);

std::vector<uint8_t> EncodeDriverFile(const DriverInfo& info);
std::vector<uint8_t> EncodeFontFile(const StrokedFont& font);

// The whole file, or nothing when it is missing, unreadable or not a regular
// file (a FIFO, a device, a directory). A file over kMaxFileSize gives its
// first kMaxFileSize + 1 bytes (then invalid anyway).
std::optional<std::vector<uint8_t>> ReadSmallFile(const std::string& path);

}  // namespace graphics
