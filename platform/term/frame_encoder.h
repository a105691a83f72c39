// Frame encoder: the bytes that turn a terminal showing one 80x25 screen into
// one showing another. Pure: no I/O.
//
// Only changed cells are sent, each code page 437 code as the glyph table says
// (UTF-8 unless told otherwise), in the terminal's own colours (attributes are
// not drawn). The
// cursor is moved only where the next changed cell does not follow the last one
// written, and ends at the model's cursor.
#pragma once

#include <string>

#include "platform/model/console_model.h"
#include "platform/term/glyphs.h"

namespace term {

// Bytes for a terminal that shows `shown` (its cells, at the top-left, the
// cursor at shown's cursor) to show `wanted`. Empty when nothing differs.
std::string Encode(const console::Model& shown, const console::Model& wanted,
                   const GlyphTable& glyphs = Utf8Glyphs());

// Keeps what the terminal shows between frames.
class FrameEncoder {
public:
    // The table is kept by reference: it must outlive the encoder.
    explicit FrameEncoder(const GlyphTable& glyphs = Utf8Glyphs()) : glyphs_(&glyphs) {}
    // The bytes for the next frame; afterwards the terminal is taken to show it.
    std::string Next(const console::Model& wanted);
    // The next frame is drawn whole: attributes reset, screen cleared, then
    // every non-blank cell (after start, resize or resume).
    void Invalidate() { valid_ = false; }

private:
    const GlyphTable* glyphs_;
    console::Model shown_;
    bool valid_ = false;
};

}  // namespace term
