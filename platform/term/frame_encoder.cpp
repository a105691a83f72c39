#include "platform/term/frame_encoder.h"

namespace term {
namespace {

using console::Model;

void MoveTo(std::string& out, int row, int column) {
    out += "\x1b[";
    out += std::to_string(row);
    out += ';';
    out += std::to_string(column);
    out += 'H';
}

void AppendGlyph(std::string& out, const GlyphTable& glyphs, uint8_t code) {
    std::string_view glyph = glyphs[code];
    // Never let a control character through, whatever the table holds.
    if (glyph.empty() || static_cast<unsigned char>(glyph[0]) < 0x20 || glyph[0] == 0x7F)
        glyph = " ";
    out += glyph;
}

// A blank screen with the cursor at the top-left: what a cleared terminal shows.
const Model& BlankScreen() {
    static const Model blank;
    return blank;
}

}  // namespace

std::string Encode(const Model& shown, const Model& wanted, const GlyphTable& glyphs) {
    std::string out;
    // Where the terminal's cursor is; column 0 when unknown (after a write to
    // the last column the terminal holds a pending wrap).
    int row = shown.CursorRow();
    int column = shown.CursorColumn();
    for (int r = 1; r <= Model::kRows; ++r) {
        for (int c = 1; c <= Model::kColumns; ++c) {
            uint8_t code = wanted.At(c, r).code;
            if (shown.At(c, r).code == code) continue;
            if (r != row || c != column) MoveTo(out, r, c);
            AppendGlyph(out, glyphs, code);
            row = r;
            column = c < Model::kColumns ? c + 1 : 0;
        }
    }
    if (wanted.CursorRow() != row || wanted.CursorColumn() != column)
        MoveTo(out, wanted.CursorRow(), wanted.CursorColumn());
    return out;
}

std::string FrameEncoder::Next(const Model& wanted) {
    if (valid_ && wanted == shown_) return {};
    std::string out;
    if (!valid_) {
        // Default attributes, cursor home, screen cleared: the terminal now shows a blank screen.
        out = "\x1b[0m\x1b[H\x1b[2J";
        out += Encode(BlankScreen(), wanted, *glyphs_);
        valid_ = true;
    } else {
        out = Encode(shown_, wanted, *glyphs_);
    }
    shown_ = wanted;
    return out;
}

}  // namespace term
